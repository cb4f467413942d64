// Reading and writing the calibration parameters.
#include "support/window_fixture.h"
#include "support/ui_actions.h"
#include "ui/lamps.h"

#include <QLineEdit>
#include <QTest>

class ParametersTest : public QObject {
    Q_OBJECT
private slots:
    void writeSendsRegisterValue_data();
    void writeSendsRegisterValue();
    void writeRefusesWhatCannotBeSent_data();
    void writeRefusesWhatCannotBeSent();
    void writeNeedsAByteAddress_data();
    void writeNeedsAByteAddress();
    void readRemembersIndexOnlyWhenSent();
    void readAllTestsRequestFields_data();
    void readAllTestsRequestFields();
};

void ParametersTest::writeSendsRegisterValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("frame");
    // Each row's name gives the parameter index and, after the arrow, the expected data bytes or
    // value that the frame carries for the typed value.
    QTest::newRow("4000 to 3") << 3 << "4000" << hexBytes("01 06 0A 09 0F A0 5F 98");
    QTest::newRow("1.5 to 9 -> 3A 98") << 9 << "1.5" << hexBytes("01 06 0A 0F 3A 98 A9 1B");
    QTest::newRow("1.2345 to 9 -> 30 39") << 9 << "1.2345" << hexBytes("01 06 0A 0F 30 39 6E 03");
    QTest::newRow("6.5535 to 1 -> FF FF") << 1 << "6.5535" << hexBytes("01 06 0A 07 FF FF 3A 63");
    QTest::newRow("-1 to 7 -> FF FE") << 7 << "-1" << hexBytes("01 06 0A 0D FF FE DB A1");
    QTest::newRow("-2000 to 7 -> F8 2F") << 7 << "-2000" << hexBytes("01 06 0A 0D F8 2F 19 CD");
    // Values from -65535 to 65535 are taken; the next row set shows 65536 and -65536 refused.
    QTest::newRow("-65535 to 7 -> 00 00") << 7 << "-65535" << hexBytes("01 06 0A 0D 00 00 1B D1");
    QTest::newRow("65535 to 4 -> FF FF") << 4 << "65535" << hexBytes("01 06 0A 0A FF FF AB A0");
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0.
    QTest::newRow("2.5 to 3 -> 2") << 3 << "2.5" << hexBytes("01 06 0A 09 00 02 DB D1");
    QTest::newRow("3.5 to 3 -> 4") << 3 << "3.5" << hexBytes("01 06 0A 09 00 04 5B D3");
    QTest::newRow("0.5 to 3 -> 0") << 3 << "0.5" << hexBytes("01 06 0A 09 00 00 5A 10");
    QTest::newRow("-0.5 to 8 -> FF FE") << 8 << "-0.5" << hexBytes("01 06 0A 0E FF FE 2B A1");
    QTest::newRow("-1 to 9 -> 55535") << 9 << "-1" << hexBytes("01 06 0A 0F D8 EF A1 9D");
}

void ParametersTest::writeSendsRegisterValue()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QByteArray, frame);
    WindowFixture f;
    // Reading parameter 12 first leaves its index remembered; the check below shows a write does
    // not change it.
    click(f.c().cmdREADS[12]);
    // The read's frame is dropped so that only the write's frame is compared.
    f.port.written.clear();
    f.c().txtsetValue[index]->setText(typed);

    click(f.c().cmdSet[index]);

    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(f.port.written, QList<QByteArray>{frame});
    // A sent write leaves command type 3 and a reply threshold of 6 bytes.
    QCOMPARE(int(f.window->cmdType()), 3);
    QCOMPARE(f.port.RThreshold(), 6);
    QCOMPARE(int(f.window->paramIndex()), 12);
    // The typed text stays in the box as typed, for example "1.5", and is not rewritten as the
    // register word.
    QCOMPARE(f.c().txtsetValue[index]->text(), typed);
}

void ParametersTest::writeRefusesWhatCannotBeSent_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::newRow("65536") << 3 << "65536";
    QTest::newRow("-65536") << 3 << "-65536";
    QTest::newRow("65535.4") << 3 << "65535.4";
    QTest::newRow("letters") << 3 << "abc";
    QTest::newRow("empty") << 3 << "";
    // At index 9 a small typed value can still fall outside what one register can hold, so 7 and
    // -7 are refused although 65535 is taken at other indexes.
    QTest::newRow("7 scaled past 65535") << 9 << "7";
    QTest::newRow("-7 scaled below 0") << 9 << "-7";
}

void ParametersTest::writeRefusesWhatCannotBeSent()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    WindowFixture f;
    // A query first sets command type 1 and fills the send box, so the test can see that a refused
    // write leaves both as they were.
    click(f.c().comDoOnce);
    const QString sendBox = f.c().txtCommand->text();
    f.port.written.clear();
    f.c().txtsetValue[index]->setText(typed);

    click(f.c().cmdSet[index]);

    QCOMPARE(f.boxes.texts(), QStringList{"你输入的值有误!"});
    QVERIFY(f.port.written.isEmpty());
    QCOMPARE(int(f.window->cmdType()), 1);
    QCOMPARE(f.c().txtCommand->text(), sendBox);
}

void ParametersTest::writeNeedsAByteAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    // 256 and -1 read as numbers but do not fit a byte, and get the same message as letters or an
    // empty box.
    QTest::newRow("256") << "256";
    QTest::newRow("-1") << "-1";
}

void ParametersTest::writeNeedsAByteAddress()
{
    QFETCH(QString, address);
    WindowFixture f;
    f.c().txtStationID->setText(address);
    f.c().txtsetValue[3]->setText("4000");
    click(f.c().cmdSet[3]);
    QCOMPARE(f.boxes.texts(), QStringList{"你输入的设备地址格式有误!"});
    QVERIFY(f.port.written.isEmpty());
    // The value 4000 is fine, so the refusal here comes from the address alone and nothing is
    // sent.
    QCOMPARE(int(f.window->cmdType()), 0);
}

void ParametersTest::readRemembersIndexOnlyWhenSent()
{
    WindowFixture f;
    int indexWhenShown = -1;
    // Records the remembered index at the moment the send box changes, which shows the order of
    // the two steps.
    QObject::connect(f.c().txtCommand, &QLineEdit::textChanged,
                     [&] { indexWhenShown = f.window->paramIndex(); });
    click(f.c().cmdREADS[9]);
    QCOMPARE(indexWhenShown, 0);  // the send box is filled before the index changes
    QCOMPARE(int(f.window->paramIndex()), 9);

    // With the port closed the read fails with the port box and the index stays 9, so an index is
    // remembered only for a read that went out.
    f.port.setPortOpen(false);
    click(f.c().cmdREADS[4]);
    QCOMPARE(int(f.window->paramIndex()), 9);
    QCOMPARE(f.boxes.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
}

void ParametersTest::readAllTestsRequestFields_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("message");
    QTest::newRow("count 8") << "8" << "0" << "你输入的数据长度格式有误,正确的值应该为1-7!";
    QTest::newRow("count 0") << "0" << "0" << "你输入的数据长度格式有误,正确的值应该为1-7!";
    QTest::newRow("start letters") << "6" << "abc" << "你输入的起始地址格式有误!";
}

void ParametersTest::readAllTestsRequestFields()
{
    QFETCH(QString, count);
    QFETCH(QString, start);
    QFETCH(QString, message);
    WindowFixture f;
    f.c().txtDataLength->setText(count);
    f.c().txtStartID->setText(start);
    // Reading all parameters runs the same count and start-register checks as a query, showing the
    // first failing one and sending nothing.
    click(f.c().cmdReadRef);
    QCOMPARE(f.boxes.texts(), QStringList{message});
    QVERIFY(f.port.written.isEmpty());
}

QTEST_MAIN(ParametersTest)
#include "tst_parameters.moc"
