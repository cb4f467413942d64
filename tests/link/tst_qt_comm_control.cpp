#include "link/qt_comm_control.h"
#include "support/pty_pair.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

QByteArray countingBytes(int count, int first)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(first + i));
    return bytes;
}

}  // namespace

class TestQtCommControl : public QObject {
    Q_OBJECT

private slots:
    void receiveEvent_data();
    void receiveEvent();
    void discardInput();
    void output_data();
    void output();
    void openFailure_data();
    void openFailure();
    void oneDeviceUnderTwoNames_data();
    void oneDeviceUnderTwoNames();
    void lineSettings_data();
    void lineSettings();
    void refusedSettings_data();
    void refusedSettings();
    void portNumber_data();
    void portNumber();
    void deviceVanishes();
};

void TestQtCommControl::receiveEvent_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<QList<int>>("eventsAfter");

    QTest::newRow("threshold 17: 16 bytes, then the 17th") << 17 << QList<int>{16, 1} << QList<int>{0, 1};
    QTest::newRow("threshold 1: one byte") << 1 << QList<int>{1} << QList<int>{1};
    QTest::newRow("threshold 8: 8 bytes at once") << 8 << QList<int>{8} << QList<int>{1};
    QTest::newRow("threshold 0: never") << 0 << QList<int>{1, 40} << QList<int>{0, 0};
}

void TestQtCommControl::receiveEvent()
{
    QFETCH(int, threshold);
    QFETCH(QList<int>, writes);
    QFETCH(QList<int>, eventsAfter);

    PtyPair pty;
    QVERIFY(pty.isValid());
    QtCommControl port(pty.locator());
    port.setPortOpen(true);
    QVERIFY(port.PortOpen());
    port.setRThreshold(threshold);
    QSignalSpy events(&port, &CommControl::OnComm);

    QByteArray sent;
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const QByteArray bytes = countingBytes(writes[i], static_cast<int>(sent.size()));
        QVERIFY(pty.sendToPort(bytes));
        sent += bytes;
        // The event, if any, comes with the very read that buffers the bytes.
        QTRY_COMPARE(port.InBufferCount(), sent.size());
        QCOMPARE(events.count(), eventsAfter[i]);
    }
    if (!events.isEmpty())
        QCOMPARE(port.CommEvent(), CommControl::kEventReceive);
    QCOMPARE(port.Input(), sent);
    QCOMPARE(port.Input(), sent);  // reading does not take them out
    // The window keeps the bytes it reads (the traffic log): they hold no
    // room beyond their own, a read chunk's 64 KB least of all.
    QVERIFY2(port.Input().capacity() < 1024, qPrintable(QString::number(port.Input().capacity())));
}

void TestQtCommControl::discardInput()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QtCommControl port(pty.locator());
    port.setPortOpen(true);
    QVERIFY(port.PortOpen());

    QVERIFY(pty.sendToPort(QByteArray::fromHex("010203")));
    QTRY_COMPARE(port.InBufferCount(), 3);
    port.setInBufferCount(0);
    QCOMPARE(port.InBufferCount(), 0);
    QCOMPARE(port.Input(), QByteArray());

    QVERIFY(pty.sendToPort(QByteArray::fromHex("04")));
    QTRY_COMPARE(port.InBufferCount(), 1);
    QCOMPARE(port.Input(), QByteArray::fromHex("04"));
}

void TestQtCommControl::output_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("01 03 00 00 00 06 C5 C8") << QByteArray::fromHex("010300000006C5C8");
    // Line breaks, flow-control characters and NUL pass untouched on a raw line.
    QTest::newRow("0A 0D 11 13 00 FF 03") << QByteArray::fromHex("0A0D111300FF03");
}

void TestQtCommControl::output()
{
    QFETCH(QByteArray, bytes);
    PtyPair pty;
    QVERIFY(pty.isValid());
    QtCommControl port(pty.locator());
    port.setPortOpen(true);
    QVERIFY(port.PortOpen());

    port.setOutput(bytes);
    QTRY_COMPARE(pty.receivedFromPort(), bytes);
}

void TestQtCommControl::openFailure_data()
{
    QTest::addColumn<bool>("deviceExists");
    QTest::addColumn<CommControl::OpenFailure>("expected");

    QTest::newRow("missing device") << false << CommControl::OpenFailure::NoSuchDevice;
    QTest::newRow("held by another control") << true << CommControl::OpenFailure::Busy;
}

void TestQtCommControl::openFailure()
{
    QFETCH(bool, deviceExists);
    QFETCH(CommControl::OpenFailure, expected);

    PtyPair pty;
    QVERIFY(pty.isValid());
    QtCommControl holder(pty.locator());
    if (deviceExists) {
        holder.setPortOpen(true);
        QVERIFY(holder.PortOpen());
    }
    QTemporaryDir emptyFolder;
    QVERIFY(emptyFolder.isValid());
    const QString missing = emptyFolder.filePath(QStringLiteral("ttyS0"));
    QtCommControl port(deviceExists ? pty.locator() : [missing](int) { return missing; });
    QSignalSpy events(&port, &CommControl::OnComm);

    port.setPortOpen(true);
    QVERIFY(!port.PortOpen());
    QCOMPARE(port.lastOpenFailure(), expected);
    QCoreApplication::processEvents();
    QCOMPARE(events.count(), 0);

    if (deviceExists) {
        holder.setPortOpen(false);
        port.setPortOpen(true);
        QVERIFY(port.PortOpen());
        QCOMPARE(port.lastOpenFailure(), CommControl::OpenFailure::None);
    }
}

// A device opened under one name is busy under every other: its link in the
// ports folder, or the device a link names. Root passes over the exclusive
// use the first open claims, so for root only the lock file keeps the second
// out, and it must be the same file whatever the name.
void TestQtCommControl::oneDeviceUnderTwoNames_data()
{
    QTest::addColumn<QString>("first");  // "device", or a link's name
    QTest::addColumn<QString>("second");

    QTest::newRow("the device, then COM4 linked to it") << "device" << "COM4";
    QTest::newRow("COM4, then the device") << "COM4" << "device";
    QTest::newRow("COM4, then COM5, both linked to it") << "COM4" << "COM5";
}

void TestQtCommControl::oneDeviceUnderTwoNames()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    QVERIFY(QFile::link(pty.slavePath(), ports.filePath(QStringLiteral("COM4"))));
    QVERIFY(QFile::link(pty.slavePath(), ports.filePath(QStringLiteral("COM5"))));
    const auto locator = [&](const QString& name) -> QtCommControl::PortLocator {
        const QString path = name == QLatin1String("device") ? pty.slavePath() : ports.filePath(name);
        return [path](int) { return path; };
    };

    QtCommControl holder(locator(first));
    holder.setPortOpen(true);
    QVERIFY(holder.PortOpen());
    QtCommControl port(locator(second));
    port.setPortOpen(true);
    QVERIFY(!port.PortOpen());
    QCOMPARE(port.lastOpenFailure(), CommControl::OpenFailure::Busy);

    holder.setPortOpen(false);
    port.setPortOpen(true);
    QVERIFY(port.PortOpen());
}

void TestQtCommControl::lineSettings_data()
{
    // A pseudo-terminal always reads back 8 data bits and no parity, so only
    // the speed and the stop bits can be seen here.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("whileOpen");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("twoStopBits");

    QTest::newRow("9600,N,8,1") << "9600,N,8,1" << false << int(B9600) << false;
    QTest::newRow("19200,N,8,1") << "19200,N,8,1" << false << int(B19200) << false;
    QTest::newRow("19200,N,8,1 while open") << "19200,N,8,1" << true << int(B19200) << false;
    QTest::newRow("4800,n,8,2") << "4800,n,8,2" << false << int(B4800) << true;
}

void TestQtCommControl::lineSettings()
{
    QFETCH(QString, settings);
    QFETCH(bool, whileOpen);
    QFETCH(int, speed);
    QFETCH(bool, twoStopBits);

    PtyPair pty;
    QVERIFY(pty.isValid());
    QtCommControl port(pty.locator());
    if (whileOpen) {
        port.setPortOpen(true);
        QVERIFY(port.PortOpen());
    }
    QVERIFY(port.setSettings(settings));
    QCOMPARE(port.Settings(), settings);
    port.setPortOpen(true);
    QVERIFY(port.PortOpen());

    const termios line = pty.lineSettings();
    QCOMPARE(int(cfgetospeed(&line)), speed);
    QCOMPARE(int(cfgetispeed(&line)), speed);
    QCOMPARE((line.c_cflag & CSTOPB) != 0, twoStopBits);
    // No handshaking of either kind.
    QCOMPARE(line.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(line.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

void TestQtCommControl::refusedSettings_data()
{
    QTest::addColumn<QString>("settings");

    QTest::newRow("abc") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("9600,X,8,1") << "9600,X,8,1";
    QTest::newRow("0,N,8,1") << "0,N,8,1";
    QTest::newRow("-9600,N,8,1") << "-9600,N,8,1";
    QTest::newRow("9600,N,9,1") << "9600,N,9,1";
    QTest::newRow("9600,N,8,3") << "9600,N,8,3";
    QTest::newRow("9600,N,8") << "9600,N,8";
}

void TestQtCommControl::refusedSettings()
{
    QFETCH(QString, settings);
    PtyPair pty;
    QVERIFY(pty.isValid());
    QtCommControl port(pty.locator());
    QVERIFY(port.setSettings(QStringLiteral("19200,N,8,1")));

    QVERIFY(!port.setSettings(settings));
    QCOMPARE(port.Settings(), QStringLiteral("19200,N,8,1"));
    port.setPortOpen(true);
    QVERIFY(port.PortOpen());
    const termios line = pty.lineSettings();
    QCOMPARE(cfgetospeed(&line), speed_t(B19200));
}

void TestQtCommControl::portNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("inEffect");

    QTest::newRow("1") << 1 << 1;
    QTest::newRow("255") << 255 << 255;
    QTest::newRow("0 refused") << 0 << 5;
    QTest::newRow("256 refused") << 256 << 5;
    QTest::newRow("-1 refused") << -1 << 5;
}

void TestQtCommControl::portNumber()
{
    QFETCH(int, number);
    QFETCH(int, inEffect);
    PtyPair pty;
    QVERIFY(pty.isValid());
    QList<int> asked;
    QtCommControl port([&asked, path = pty.locator()](int portNumber) {
        asked.append(portNumber);
        return path(portNumber);
    });
    port.setCommPort(5);

    port.setCommPort(static_cast<qint16>(number));
    QCOMPARE(int(port.CommPort()), inEffect);
    port.setPortOpen(true);
    QVERIFY(port.PortOpen());
    QCOMPARE(asked, QList<int>{inEffect});

    port.setCommPort(inEffect == 7 ? 8 : 7);  // refused while open
    QCOMPARE(int(port.CommPort()), inEffect);
}

void TestQtCommControl::deviceVanishes()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QtCommControl port(pty.locator());
    port.setPortOpen(true);
    QVERIFY(port.PortOpen());
    port.setRThreshold(1);
    QSignalSpy events(&port, &CommControl::OnComm);

    pty.closeMaster();
    QVERIFY(events.wait());
    QCOMPARE(port.CommEvent(), CommControl::kEventPortError);
    QVERIFY(!port.PortOpen());
    QCoreApplication::processEvents();
    QCOMPARE(events.count(), 1);  // once, not again for every failed read
}

QTEST_GUILESS_MAIN(TestQtCommControl)
#include "tst_qt_comm_control.moc"
