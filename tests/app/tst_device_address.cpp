// Changing the device's bus address: the tests on the two boxes and the frame.
#include "support/window_fixture.h"
#include "support/ui_actions.h"
#include "ui/lamps.h"

#include <QLineEdit>
#include <QTest>

class DeviceAddressTest : public QObject {
    Q_OBJECT
private slots:
    void changeTestsBothAddresses_data();
    void changeTestsBothAddresses();
    void readGoesToTheFixedAddress();
};

void DeviceAddressTest::changeTestsBothAddresses_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("target");
    // An empty message means the change goes out and the frame column holds the exact bytes sent.
    // Otherwise the message is the one box shown and nothing is sent.
    QTest::addColumn<QString>("message");  // empty: sent
    QTest::addColumn<QByteArray>("frame");
    const QString low = QStringLiteral("请指定正确的设备地址，正确值范围为1-35");
    // The two range messages differ only by the final exclamation mark, so each row pins which
    // range test refused it.
    const QString high = QStringLiteral("请指定正确的设备地址，正确值范围为1-35!");
    const QString badCurrent = QStringLiteral("你输入的原设备地址格式有误!");
    const QByteArray none;
    // When both boxes fail, only the current address's message appears, because it is tested
    // first.
    QTest::newRow("both letters") << "abc" << "xyz" << badCurrent << none;
    QTest::newRow("empty current") << "" << "2" << badCurrent << none;
    QTest::newRow("empty new") << "1" << "" << "你输入的目标设备地址格式有误!" << none;
    QTest::newRow("current 0") << "0" << "2" << low << none;
    QTest::newRow("new 0") << "1" << "0" << low << none;
    QTest::newRow("new -2") << "1" << "-2" << low << none;
    // 0.5 reads as a number, so it gets the range message and not the format message, which shows
    // the current address still has a lower limit.
    QTest::newRow("current 0.5") << "0.5" << "2" << low << none;
    QTest::newRow("new 36") << "1" << "36" << high << none;
    // The current address has no range message above, but 256 does not fit the frame's first byte
    // and is refused as badly formed.
    QTest::newRow("current 256 does not fit a byte") << "256" << "2" << badCurrent << none;
    QTest::newRow("01 06 0B 00 00 02 0A 2F") << "1" << "2" << "" << hexBytes("01 06 0B 00 00 02 0A 2F");
    // 35.9 passes the 1 to 35 test and goes out as 35.
    QTest::newRow("new 35.9 -> 01 06 0B 00 00 23 CA 37") << "1" << "35.9" << "" << hexBytes("01 06 0B 00 00 23 CA 37");
    QTest::newRow("current 100 -> 64 06 0B 00 00 05 42 18") << "100" << "5" << "" << hexBytes("64 06 0B 00 00 05 42 18");
    // 255.5 still fits a byte and goes out as FF, the highest current address taken.
    QTest::newRow("current 255.5 -> FF") << "255.5" << "1" << "" << hexBytes("FF 06 0B 00 00 01 5F F0");
}

void DeviceAddressTest::changeTestsBothAddresses()
{
    QFETCH(QString, current);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QFETCH(QByteArray, frame);
    // A fresh fixture per row, so a refused row starts from no command type and the red lamp.
    WindowFixture f;
    f.c().txtSetID[0]->setText(current);
    f.c().txtSetID[1]->setText(target);
    click(f.c().cmdChangeID);
    if (message.isEmpty()) {
        QVERIFY(f.boxes.shown.isEmpty());
        QCOMPARE(f.port.written, QList<QByteArray>{frame});
        // A sent change leaves command type 5 and a reply threshold of 6 bytes for the answer; the
        // refused path below leaves command type 0 and the red lamp in front.
        QCOMPARE(int(f.window->cmdType()), 5);
        QCOMPARE(f.port.RThreshold(), 6);
        QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
    } else {
        QCOMPARE(f.boxes.texts(), QStringList{message});
        QVERIFY(f.port.written.isEmpty());
        QCOMPARE(int(f.window->cmdType()), 0);
        QCOMPARE(frontLamp(f.c()), f.c().imgNotConnected);
    }
}

void DeviceAddressTest::readGoesToTheFixedAddress()
{
    WindowFixture f;
    // The address read goes to a fixed address in its frame, so a bad station address box must
    // neither block it nor show a box.
    f.c().txtStationID->setText("abc");  // the query needs no address of ours
    click(f.c().cmdReadAdd);
    QCOMPARE(f.port.written, QList<QByteArray>{hexBytes("FA 25 02 00 00 01 99 FE")});
    // The send box shows the frame as spaced hex with a trailing space after the last byte.
    QCOMPARE(f.c().txtCommand->text(), QStringLiteral("FA 25 02 00 00 01 99 FE "));
    QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
    QVERIFY(f.boxes.shown.isEmpty());
}

QTEST_MAIN(DeviceAddressTest)
#include "tst_device_address.moc"
