// Every request frame through the window, byte for byte, and what each of the
// two send sequences leaves with the port open and closed.
#include "support/window_fixture.h"
#include "support/ui_actions.h"
#include "ui/lamps.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

namespace {

using Action = std::function<void(WindowFixture&)>;

// Builds the action of the measurement group's "once" button. It fills station, function, start
// and count as the operator would type them, then clicks the button. The lambda captures the four
// strings by value, so the action stays usable after the data function that made it has returned.
Action measurementRead(QString address, QString function, QString start, QString count)
{
    return [=](WindowFixture& f) {
        f.c().txtStationID->setText(address);
        f.c().txtFunID->setText(function);
        f.c().txtStartID->setText(start);
        f.c().txtDataLength->setText(count);
        click(f.c().comDoOnce);
    };
}

}  // namespace

// Lets Action values go into QTest data columns and come back out through QFETCH.
Q_DECLARE_METATYPE(Action)

class SendSequencesTest : public QObject {
    Q_OBJECT
private slots:
    void checksumMembers();
    void framesGoOutByteForByte_data();
    void framesGoOutByteForByte();
    void sequenceAWithPortClosedReportsAndSendsNothing_data();
    void sequenceAWithPortClosedReportsAndSendsNothing();
    void sequenceBWithPortClosedShowsFrameQuietly_data();
    void sequenceBWithPortClosedShowsFrameQuietly();
    void newRequestDropsBufferedBytes();
};

// Checks the checksum routine and the hex formatter directly, with no frame sent.
void SendSequencesTest::checksumMembers()
{
    WindowFixture f;
    // 197 and 200 are 0xC5 and 0xC8, the checksum bytes of the frame 01 03 00 00 00 06 C5 C8 in
    // the table below. So a second argument of 5 covers bytes 0 to 5, six bytes in all, and the
    // trailing AA BB do not count.
    f.window->Crc16({0x01, 0x03, 0x00, 0x00, 0x00, 0x06, 0xAA, 0xBB}, 5);
    QCOMPARE(f.window->HiByte, 197);
    QCOMPARE(f.window->LoByte, quint8(200));
    // The same six-byte span here gives 99 FE, the checksum of the address-read frame in the table
    // below.
    f.window->Crc16({0xFA, 0x25, 0x02, 0x00, 0x00, 0x01, 0, 0}, 5);
    QCOMPARE(f.window->HiByte, 0x99);
    QCOMPARE(f.window->LoByte, quint8(0xFE));
    // With -1 no byte is folded in, so both halves keep the starting value 0xFF.
    f.window->Crc16({1, 2, 3, 4, 5, 6, 7, 8}, -1);
    QCOMPARE(f.window->HiByte, 255);
    QCOMPARE(f.window->LoByte, quint8(255));
    // A single byte comes out as two upper-case digits, with a leading zero where needed.
    QCOMPARE(frmMain::FormatHex(10), QStringLiteral("0A"));
}

// Each row gives the expected frame and the state the window should keep afterwards. That state is
// the receive threshold, the request type, the first register of a block read, the parameter
// index, and whether the lamp turns yellow.
void SendSequencesTest::framesGoOutByteForByte_data()
{
    QTest::addColumn<Action>("send");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("cmdType");
    QTest::addColumn<int>("startReadId");
    QTest::addColumn<int>("paramIndex");
    QTest::addColumn<bool>("yellow");

    // StartReadId and ParamIndex start as 0; a frame that does not set them leaves them.
    QTest::newRow("01 03 00 00 00 06 C5 C8") << measurementRead("1", "3", "0", "6") << hexBytes("01 03 00 00 00 06 C5 C8") << 17 << 1 << 0 << 0 << true;
    // Only the address byte and the checksum differ from the row above.
    QTest::newRow("02 03 00 00 00 06 C5 FB") << measurementRead("2", "3", "0", "6") << hexBytes("02 03 00 00 00 06 C5 FB") << 17 << 1 << 0 << 0 << true;
    // The function box is rounded to the even neighbour on a half. Here 3.5 goes up to 4, and the
    // next row takes 2.5 down to 2.
    QTest::newRow("function 3.5 -> 04") << measurementRead("1", "3.5", "0", "6") << hexBytes("01 04 00 00 00 06 70 08") << 17 << 1 << 0 << 0 << true;
    QTest::newRow("function 2.5 -> 02") << measurementRead("1", "2.5", "0", "6") << hexBytes("01 02 00 00 00 06 F8 08") << 17 << 1 << 0 << 0 << true;
    // An address outside 0 to 255 goes out as 00. The next row shows the same for -1.
    QTest::newRow("address 300 -> 00") << measurementRead("300", "3", "0", "6") << hexBytes("00 03 00 00 00 06 C4 19") << 17 << 1 << 0 << 0 << true;
    QTest::newRow("address -1 -> 00") << measurementRead("-1", "3", "0", "6") << hexBytes("00 03 00 00 00 06 C4 19") << 17 << 1 << 0 << 0 << true;
    // The threshold is 5 plus 2 per register read: 6 registers give 17, 7 give 19, and 2 give 9
    // further down.
    QTest::newRow("count 7 -> threshold 19") << measurementRead("1", "3", "0", "7") << hexBytes("01 03 00 00 00 07 04 08") << 19 << 1 << 0 << 0 << true;
    // Unlike the function box, the count and start boxes drop the fraction: 7.9 gives 7 here and
    // 255.9 gives FF below.
    QTest::newRow("count 7.9 -> 7") << measurementRead("1", "3", "0", "7.9") << hexBytes("01 03 00 00 00 07 04 08") << 19 << 1 << 0 << 0 << true;
    QTest::newRow("start 255.9 -> FF") << measurementRead("1", "3", "255.9", "6") << hexBytes("01 03 00 FF 00 06 F5 F8") << 17 << 1 << 0 << 0 << true;
    QTest::newRow("start 2 count 2 keeps StartReadId 0") << measurementRead("1", "3", "2", "2") << hexBytes("01 03 00 02 00 02 65 CB") << 9 << 1 << 0 << 0 << true;
    // Reading all parameters asks for 0x11 = 17 registers from register 6. It expects 5 + 2 × 17 =
    // 39 bytes and records 6 as StartReadId.
    QTest::newRow("01 03 00 06 00 11 65 C7") << Action([](WindowFixture& f) { click(f.c().cmdReadRef); })
                                             << hexBytes("01 03 00 06 00 11 65 C7") << 39 << 1 << 6 << 0 << true;
    // The per-parameter buttons read one register, so the threshold is 5 + 2 = 7. Both single-read
    // rows agree with register 6 plus the button index: 0 gives 06 and 15 gives 0x15.
    QTest::newRow("01 03 00 06 00 01 64 0B") << Action([](WindowFixture& f) { click(f.c().cmdREADS[0]); })
                                             << hexBytes("01 03 00 06 00 01 64 0B") << 7 << 2 << 0 << 0 << true;
    // Letters in the station box give address 00. The read still goes out, and paramIndex records
    // 15.
    QTest::newRow("read 15 at address letters -> 00") << Action([](WindowFixture& f) {
        f.c().txtStationID->setText("abc");
        click(f.c().cmdREADS[15]);
    }) << hexBytes("00 03 00 15 00 01 94 1F") << 7 << 2 << 0 << 15 << true;
    // The value 4000 goes out as 0F A0. Writes, the address read and the address change all set a
    // threshold of 6 and leave the lamp unchanged.
    QTest::newRow("01 06 0A 09 0F A0 5F 98") << Action([](WindowFixture& f) {
        f.c().txtsetValue[3]->setText("4000");
        click(f.c().cmdSet[3]);
    }) << hexBytes("01 06 0A 09 0F A0 5F 98") << 6 << 3 << 0 << 0 << false;
    QTest::newRow("FA 25 02 00 00 01 99 FE") << Action([](WindowFixture& f) { click(f.c().cmdReadAdd); })
                                             << hexBytes("FA 25 02 00 00 01 99 FE") << 6 << 5 << 0 << 0 << false;
    QTest::newRow("01 06 0B 00 00 02 0A 2F") << Action([](WindowFixture& f) {
        f.c().txtSetID[1]->setText("2");
        click(f.c().cmdChangeID);
    }) << hexBytes("01 06 0B 00 00 02 0A 2F") << 6 << 5 << 0 << 0 << false;
}

// Runs one row on a fresh window with the port open, then checks every effect of the send.
void SendSequencesTest::framesGoOutByteForByte()
{
    QFETCH(Action, send);
    QFETCH(QByteArray, frame);
    QFETCH(int, threshold);
    QFETCH(int, cmdType);
    QFETCH(int, startReadId);
    QFETCH(int, paramIndex);
    QFETCH(bool, yellow);

    WindowFixture f;
    // Puts text in the receive box beforehand, so that the send can be seen to clear it.
    f.c().txtState->setPlainText(" 01 02");
    send(f);

    // The whole frame must go out in exactly one write.
    QCOMPARE(f.port.written, QList<QByteArray>{frame});
    QString text;
    // Builds the text the window shows for the frame: each byte as two upper-case hex digits
    // followed by a space. Eight bytes therefore give the 24 characters checked below.
    for (char byte : frame)
        text += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    QCOMPARE(f.c().txtCommand->text(), text);
    QCOMPARE(f.window->sendText(), text);
    QCOMPARE(text.size(), 24);
    QVERIFY(f.c().txtState->toPlainText().isEmpty());
    QCOMPARE(f.port.RThreshold(), threshold);
    QCOMPARE(int(f.window->cmdType()), cmdType);
    QCOMPARE(int(f.window->StartReadId), startReadId);
    QCOMPARE(int(f.window->paramIndex()), paramIndex);
    QCOMPARE(frontLamp(f.c()), yellow ? f.c().ImgYellow : f.c().imgConnected);
    QVERIFY(f.boxes.shown.isEmpty());
    // Every send leaves the port in input mode 1, with an input length of 0.
    QCOMPARE(f.port.inputMode, 1);
    QCOMPARE(f.port.inputLen, 0);
}

// These sends follow the first sequence: a closed port produces a box and stops the send.
void SendSequencesTest::sequenceAWithPortClosedReportsAndSendsNothing_data()
{
    QTest::addColumn<Action>("send");
    QTest::newRow("measurement read") << measurementRead("1", "3", "0", "6");
    QTest::newRow("read all parameters") << Action([](WindowFixture& f) { click(f.c().cmdReadRef); });
    QTest::newRow("read parameter 5") << Action([](WindowFixture& f) { click(f.c().cmdREADS[5]); });
}

// Runs one of those sends with the port closed and checks that the state from the earlier request
// is left intact.
void SendSequencesTest::sequenceAWithPortClosedReportsAndSendsNothing()
{
    QFETCH(Action, send);
    WindowFixture f;
    click(f.c().cmdREADS[3]);  // leaves a request state behind
    // Forgets the earlier request's bytes, so the check below sees only what this send writes.
    f.port.written.clear();
    f.port.setPortOpen(false);
    // Keeps the shown text of the earlier request, which the refused send must not replace.
    const QString previous = f.c().txtCommand->text();

    send(f);

    QCOMPARE(f.boxes.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
    QCOMPARE(f.boxes.shown[0].title, QStringLiteral("TV4182E传感器软件"));
    QVERIFY(f.port.written.isEmpty());
    QCOMPARE(frontLamp(f.c()), f.c().imgNotConnected);
    QVERIFY(!f.window->portReady());
    // The request type 2, reply length 7 and parameter index 3 all come from the earlier
    // cmdREADS[3] click. The refused send changes none of them, nor StartReadId.
    QCOMPARE(f.c().txtCommand->text(), previous);
    QCOMPARE(int(f.window->cmdType()), 2);
    QCOMPARE(int(f.window->replyLength()), 7);
    QCOMPARE(int(f.window->paramIndex()), 3);
    QCOMPARE(int(f.window->StartReadId), 0);
}

// These sends follow the second sequence: with the port closed they still build and show their
// frame, but raise no box.
void SendSequencesTest::sequenceBWithPortClosedShowsFrameQuietly_data()
{
    QTest::addColumn<Action>("send");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cmdType");
    QTest::newRow("write") << Action([](WindowFixture& f) {
        f.c().txtsetValue[3]->setText("4000");
        click(f.c().cmdSet[3]);
    }) << "01 06 0A 09 0F A0 5F 98 " << 3;
    QTest::newRow("address read") << Action([](WindowFixture& f) { click(f.c().cmdReadAdd); }) << "FA 25 02 00 00 01 99 FE " << 5;
    QTest::newRow("address change") << Action([](WindowFixture& f) {
        f.c().txtSetID[1]->setText("2");
        click(f.c().cmdChangeID);
    }) << "01 06 0B 00 00 02 0A 2F " << 5;
}

// The frame text appears and the request type is set, yet nothing is written. The lamp shows "not
// connected", portReady stays true, and the threshold is set to 6 as with an open port.
void SendSequencesTest::sequenceBWithPortClosedShowsFrameQuietly()
{
    QFETCH(Action, send);
    QFETCH(QString, text);
    QFETCH(int, cmdType);
    WindowFixture f;
    f.port.setPortOpen(false);

    send(f);

    QVERIFY(f.boxes.shown.isEmpty());
    QVERIFY(f.port.written.isEmpty());
    QCOMPARE(f.c().txtCommand->text(), text);
    QCOMPARE(frontLamp(f.c()), f.c().imgNotConnected);
    QCOMPARE(int(f.window->cmdType()), cmdType);
    QCOMPARE(f.port.RThreshold(), 6);
    QVERIFY(f.window->portReady());
}

// Checks that bytes left from an unfinished reply are thrown away when the next request starts.
void SendSequencesTest::newRequestDropsBufferedBytes()
{
    WindowFixture f;
    click(f.c().comDoOnce);
    // Three bytes of a reply are fewer than the threshold of 17 for a six-register read, so they
    // stay in the input buffer.
    f.port.receive(hexBytes("01 03 0C"));  // the start of a reply, below the threshold
    QCOMPARE(f.port.InBufferCount(), 3);
    click(f.c().comDoOnce);
    QCOMPARE(f.port.InBufferCount(), 0);
}

QTEST_MAIN(SendSequencesTest)
#include "tst_send_sequences.moc"
