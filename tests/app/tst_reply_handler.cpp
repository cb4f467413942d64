// The port's event through the window: counting, the hex echo, dispatch by
// the last request, and the fields each reply may touch.
#include "protocol/hex_text.h"
#include "support/reply_bytes.h"
#include "support/ui_actions.h"
#include "support/window_fixture.h"
#include "ui/lamps.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Every text of the window's single-line boxes, by name.
QMap<QString, QString> boxTexts(const QWidget* window)
{
    // Only named line edits are collected, since the name is the map key; unnamed boxes are
    // skipped.
    QMap<QString, QString> texts;
    for (const QLineEdit* box : window->findChildren<QLineEdit*>())
        if (!box->objectName().isEmpty())
            texts.insert(box->objectName(), box->text());
    return texts;
}

// The boxes whose text differs, as "name=text".
QStringList changedBoxes(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList changed;
    // Only the keys of after are walked. A box missing from before compares against an empty
    // string, and QMap's key order fixes the order of the result.
    for (auto box = after.cbegin(); box != after.cend(); ++box)
        if (before.value(box.key()) != box.value())
            changed << box.key() + QLatin1Char('=') + box.value();
    return changed;
}

QByteArray flipped(QByteArray bytes, int position, int bit)
{
    // XOR with 1 << bit flips exactly one bit, for example bit 2 of 0x0C gives 0x08. bytes is a
    // copy, so the caller's array is untouched.
    bytes[position] = char(quint8(bytes[position]) ^ (1 << bit));
    return bytes;
}

}  // namespace

class ReplyHandlerTest : public QObject {
    Q_OBJECT
private slots:
    void otherEventsAreOnlyCounted();
    void writeReplyIsOnlyShown();
    void onlyTheLatestReplyIsShown();
    void measurementReplyFillsValues();
    void repeatedValueKeepsOperatorsSelection();
    void readAllFillsParametersEvenHidden();
    void singleReadLandsInItsField();
    void addressReadFillsBothBoxes();
    void addressChangeEchoKeepsNewAddress();
    void emptyReceiveEventDecodesNothing();
    void decimalCommaLocale();
    void randomRepliesTouchOnlyTheirFields();
    void onlyAWellFormedReplyIsDecoded_data();
    void onlyAWellFormedReplyIsDecoded();
    void echoByteByByteEndsInTheBoxes_data();
    void echoByteByByteEndsInTheBoxes();
};

void ReplyHandlerTest::otherEventsAreOnlyCounted()
{
    // A query is sent first, so the events below arrive while a reply is awaited.
    WindowFixture f;
    click(f.c().comDoOnce);
    const auto before = boxTexts(f.window.get());
    // Two events that are not receives, one named and one raw code. Both are counted in the error
    // label and the event count, while no box, no echo text and no lamp change.
    f.port.raise(CommControl::kEventPortError);
    f.port.raise(1);
    QCOMPARE(f.c().lblErrCounter->text(), QStringLiteral("2"));
    QCOMPARE(f.window->eventCount(), 2);
    QCOMPARE(boxTexts(f.window.get()), before);
    QVERIFY(f.c().txtState->toPlainText().isEmpty());
    QCOMPARE(frontLamp(f.c()), f.c().ImgYellow);
}

void ReplyHandlerTest::writeReplyIsOnlyShown()
{
    WindowFixture f;
    // A write of 4000 to parameter 3 makes the next reply a write echo.
    f.c().txtsetValue[3]->setText("4000");
    click(f.c().cmdSet[3]);
    // The yellow lamp is brought forward first, so finding the connected lamp in front proves that
    // the reply moved it.
    bringToFront(f.c().ImgYellow);
    const auto before = boxTexts(f.window.get());
    f.port.receive(hexBytes("01 06 0A 09 0F A0 5F 98"));
    // The echo appears as hex with a space before each byte, and no box changes.
    QCOMPARE(f.c().txtState->toPlainText(), QStringLiteral(" 01 06 0A 09 0F A0 5F 98"));
    QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
    QCOMPARE(boxTexts(f.window.get()), before);
}

void ReplyHandlerTest::onlyTheLatestReplyIsShown()
{
    WindowFixture f;
    // Two replies arrive in separate events. The second has one trailing byte, and it replaces
    // both the shown text and the value (4001). The buffer must end empty.
    click(f.c().cmdREADS[3]);
    f.port.receive(blockReply({4000}));
    f.port.receive(hexBytes("01 03 02 0F A1 7C 0C FF"));  // with a trailing byte
    QCOMPARE(f.c().txtState->toPlainText(), QStringLiteral(" 01 03 02 0F A1 7C 0C FF"));
    QCOMPARE(f.c().txtsetValue[3]->text(), QStringLiteral("4001"));
    QCOMPARE(f.port.InBufferCount(), 0);
}

void ReplyHandlerTest::measurementReplyFillsValues()
{
    WindowFixture f;
    // Data length 7 asks for seven values. The seventh, 10000, lands in txtsetValue[0] as
    // "1.0000", while the first six fill the measurement boxes.
    f.c().txtDataLength->setText("7");
    click(f.c().comDoOnce);
    // The boxes are made red first, so black text afterwards proves that the reply recoloured
    // them.
    for (QLineEdit* box : f.c().txtValue) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, Qt::red);
        box->setPalette(palette);
    }
    f.port.receive(blockReply({2534, 4512, 100, 101, 250, 3599, 10000}));
    // Worked numbers: 2534 shows as "25.34", 100 as "1000", 250 as "2.50" and 3599 as "359.9";
    // each box has its own scaling.
    const QStringList expected{"25.34", "45.12", "1000", "101", "2.50", "359.9"};
    QCOMPARE(f.c().txtsetValue[0]->text(), QStringLiteral("1.0000"));
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(f.c().txtValue[k]->text(), expected[k]);
        QCOMPARE(f.c().txtValue[k]->palette().color(QPalette::Text), QColor(Qt::black));
    }
    QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
}

// Polling brings the same value again and again; an operator copying it out
// of its box keeps the selection until the value changes.
void ReplyHandlerTest::repeatedValueKeepsOperatorsSelection()
{
    WindowFixture f;
    QLineEdit* temperature = f.c().txtValue[0];
    click(f.c().comDoOnce);
    f.port.receive(blockReply({2534, 4512, 100, 101, 250, 3599}));
    // The first two characters are selected, as an operator copying the value would select them.
    temperature->setSelection(0, 2);

    click(f.c().comDoOnce);
    f.port.receive(blockReply({2534, 4512, 100, 101, 250, 3599}));
    QCOMPARE(temperature->text(), QStringLiteral("25.34"));
    // Receiving an identical value keeps both the text and the selection.
    QCOMPARE(temperature->selectedText(), QStringLiteral("25"));

    click(f.c().comDoOnce);
    f.port.receive(blockReply({2535, 4512, 100, 101, 250, 3599}));
    QCOMPARE(temperature->text(), QStringLiteral("25.35"));
    // A changed value replaces the text and clears the selection.
    QVERIFY(!temperature->hasSelectedText());
}

void ReplyHandlerTest::readAllFillsParametersEvenHidden()
{
    WindowFixture f;
    click(f.c().cmdReadRef);
    // Seventeen values. Worked texts: 15000 gives "1.5000" in box 1, 65534 gives "-1" in box 2,
    // and 3600 lands in box 15.
    f.port.receive(blockReply({10000, 15000, 65534, 4000, 20000, 0, 3000, 65535, 32768, 10000, 32769, 1, 400,
                               2000, 0, 3600, 777}));
    QCOMPARE(f.c().txtsetValue[1]->text(), QStringLiteral("1.5000"));
    QCOMPARE(f.c().txtsetValue[2]->text(), QStringLiteral("-1"));
    QCOMPARE(f.c().txtsetValue[15]->text(), QStringLiteral("3600"));
    // The seventeenth value, 777, is 0x0309. It reaches no box and is seen only in the echoed hex.
    QVERIFY(f.c().txtState->toPlainText().contains(QStringLiteral(" 03 09")));  // register 22, shown only here
    // A parameter read leaves the measurement boxes at "0".
    for (const QLineEdit* box : f.c().txtValue)
        QCOMPARE(box->text(), QStringLiteral("0"));
}

void ReplyHandlerTest::singleReadLandsInItsField()
{
    WindowFixture f;
    click(f.c().cmdREADS[9]);
    f.port.receive(hexBytes("01 03 02 27 10 A2 78"));
    // The single value, 0x2710 or 10000, shows in parameter 9's box as "1.0000".
    QCOMPARE(f.c().txtsetValue[9]->text(), QStringLiteral("1.0000"));
    // A later event with no new request decodes again under the same kind.
    f.port.setRThreshold(1);
    f.port.receive(blockReply({20000}));
    QCOMPARE(f.c().txtsetValue[9]->text(), QStringLiteral("2.0000"));
}

void ReplyHandlerTest::addressReadFillsBothBoxes()
{
    WindowFixture f;
    click(f.c().cmdReadAdd);
    f.port.receive(hexBytes("FA 25 01 07 61 65"));
    // The address answer fills both the stored and the station address box with 7.
    QCOMPARE(f.c().txtSetID[0]->text(), QStringLiteral("7"));
    QCOMPARE(f.c().txtStationID->text(), QStringLiteral("7"));
    click(f.c().comDoOnce);
    // The next query's first written byte is the station address just learned.
    QCOMPARE(quint8(f.port.written.last()[0]), quint8(7));
}

void ReplyHandlerTest::addressChangeEchoKeepsNewAddress()
{
    WindowFixture f;
    // Box 1 holds the new address. The change's echo must copy it into box 0 and the station box.
    f.c().txtSetID[1]->setText("2");
    click(f.c().cmdChangeID);
    f.port.receive(hexBytes("01 06 0B 00 00 02 0A 2F"));
    QCOMPARE(f.c().txtSetID[0]->text(), QStringLiteral("2"));
    QCOMPARE(f.c().txtStationID->text(), QStringLiteral("2"));
}

void ReplyHandlerTest::emptyReceiveEventDecodesNothing()
{
    WindowFixture f;
    click(f.c().comDoOnce);
    const auto before = boxTexts(f.window.get());
    f.c().txtState->setPlainText("old");
    // A receive event with an empty buffer clears the echo text, changes no box and still brings
    // the connected lamp forward.
    f.port.raise(CommControl::kEventReceive);
    QCOMPARE(f.c().txtState->toPlainText(), QString());
    QCOMPARE(boxTexts(f.window.get()), before);
    QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
}

void ReplyHandlerTest::decimalCommaLocale()
{
    // The default locale is saved and replaced with German, where the decimal separator is a
    // comma. The inner braces destroy the window before the old locale is restored.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        WindowFixture f;
        click(f.c().comDoOnce);
        f.port.receive(blockReply({2534, 5, 12345, 101, 250, 3599}));
        QCOMPARE(f.c().txtValue[0]->text(), QStringLiteral("25,34"));
        QCOMPARE(f.c().txtValue[1]->text(), QStringLiteral("0,05"));
        // 12345 in that box shows as "123450" with no separator, so only scaled values take the
        // comma.
        QCOMPARE(f.c().txtValue[2]->text(), QStringLiteral("123450"));
        QCOMPARE(f.c().txtValue[5]->text(), QStringLiteral("359,9"));

        // Typed values use the same separator.
        f.c().txtsetValue[9]->setText("1,5");
        click(f.c().cmdSet[9]);
        // Bytes 4 and 5 of the written request carry the value: "1,5" parsed with the comma gives
        // 15000, which is 0x3A98.
        QCOMPARE(f.port.written.last().mid(4, 2), hexBytes("3A 98"));
    }
    QLocale::setDefault(previous);
}

void ReplyHandlerTest::randomRepliesTouchOnlyTheirFields()
{
    WindowFixture f;
    // A fixed seed makes all 3000 rounds repeat identically from run to run.
    QRandomGenerator random(4182);
    // The five request kinds are cycled by round % 5. The single read picks one of the 16
    // parameters at random.
    const std::function<void()> requests[] = {
        [&] { click(f.c().comDoOnce); },     [&] { click(f.c().cmdReadRef); },
        [&] { click(f.c().cmdREADS[int(random.bounded(16))]); },
        [&] { click(f.c().cmdSet[3]); },        [&] { click(f.c().cmdReadAdd); },
    };
    // Boxes that no reply of any request kind may change. Indexed boxes are named with the index
    // in parentheses.
    const QString unchanging[] = {"txtFunID", "txtStartID", "txtDataLength", "txtTimerSet", "txtCommand", "txtSetID(1)"};
    for (int round = 0; round < 3000; ++round) {
        requests[round % 5]();
        const auto before = boxTexts(f.window.get());
        // Each reply is 0 to 47 random bytes.
        QByteArray reply(int(random.bounded(48)), Qt::Uninitialized);
        for (char& byte : reply)
            byte = char(random.bounded(256));
        // Threshold 1 lets even replies shorter than a block raise an event.
        f.port.setRThreshold(1);
        f.port.receive(reply);
        // For an empty reply the receive event is raised directly, so every round runs the
        // handler.
        if (reply.isEmpty())
            f.port.raise(CommControl::kEventReceive);
        const auto after = boxTexts(f.window.get());
        for (const QString& name : unchanging)
            QCOMPARE(after.value(name), before.value(name));
        QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
        // An address reply may have changed the station box, so resetting it keeps each round's
        // request going to station 1.
        f.c().txtStationID->setText("1");
    }
}

void ReplyHandlerTest::onlyAWellFormedReplyIsDecoded_data()
{
    QTest::addColumn<QStringList>("typed");     // "name=text" put into boxes before the request
    QTest::addColumn<QString>("button");        // the request
    QTest::addColumn<bool>("reopened");         // port picked again after it: threshold 1
    QTest::addColumn<QByteArray>("received");   // in one receive event
    QTest::addColumn<QStringList>("changed");   // boxes whose text changes, "name=text"
    QTest::addColumn<int>("blackened");         // measurement boxes whose text turns black

    // The good measurement reply and the six texts it must produce, in the order changedBoxes
    // returns them.
    const QByteArray measured = blockReply({2534, 4512, 100, 101, 250, 3599});
    const QStringList measuredTexts{"txtValue(0)=25.34", "txtValue(1)=45.12", "txtValue(2)=1000",
                                    "txtValue(3)=101",   "txtValue(4)=2.50",  "txtValue(5)=359.9"};
    const QByteArray parameters = blockReply({12345, 15000, 65534, 4321, 20001, 7, 3001, 65533, 12, 20000, 65436, 5,
                                              401, 2001, 2, 3601, 777});
    // The texts are listed in QMap key order, so "txtsetValue(10)" comes before "(2)". The
    // seventeenth value shows in no box.
    const QStringList parameterTexts{
        "txtsetValue(0)=1.2345", "txtsetValue(1)=1.5000",  "txtsetValue(10)=-99",  "txtsetValue(11)=5",
        "txtsetValue(12)=401",   "txtsetValue(13)=2001",   "txtsetValue(14)=2",    "txtsetValue(15)=3601",
        "txtsetValue(2)=-1",     "txtsetValue(3)=4321",    "txtsetValue(4)=20001", "txtsetValue(5)=7",
        "txtsetValue(6)=3001",   "txtsetValue(7)=-2",      "txtsetValue(8)=12",    "txtsetValue(9)=2.0000"};
    const QStringList none;
    const QString query = QStringLiteral("comDoOnce");

    QTest::newRow("good reply") << none << query << false << measured << measuredTexts << 6;
    // One flipped bit in the address, function, byte count, data or CRC rejects the whole reply.
    // Position 16 is the last byte of the 17-byte reply.
    QTest::newRow("address bit flipped") << none << query << false << flipped(measured, 0, 1) << none << 0;
    QTest::newRow("function bit flipped") << none << query << false << flipped(measured, 1, 0) << none << 0;
    QTest::newRow("byte count bit flipped") << none << query << false << flipped(measured, 2, 2) << none << 0;
    QTest::newRow("data bit flipped") << none << query << false << flipped(measured, 3, 4) << none << 0;
    QTest::newRow("CRC bit flipped") << none << query << false << flipped(measured, 16, 7) << none << 0;
    // Leading bytes before a good reply, whether noise or the last six bytes of an earlier reply,
    // do not stop it being decoded.
    QTest::newRow("noise in front") << none << query << false << hexBytes("FF 00 5A") + measured << measuredTexts << 6;
    QTest::newRow("tail of an earlier reply in front") << none << query << false << measured.right(6) + measured
                                                       << measuredTexts << 6;
    // A late measurement reply followed by the parameter block changes only the parameter texts.
    // All six measurement boxes still turn black.
    QTest::newRow("late measurement reply, then the parameter block")
        << none << "cmdReadRef" << false << measured + parameters << parameterTexts << 6;
    QTest::newRow("reply from another address") << none << query << false
                                                << blockReply({2534, 4512, 100, 101, 250, 3599}, 2) << none << 0;
    // Seventeen bytes, as long as a good reply and starting like one, still must change nothing.
    QTest::newRow("noise as long as the reply") << none << query << false
                                                << hexBytes("01 03 0C 95 27 FF 10 00 00 3A 01 03 0C 7F 00 01 02") << none
                                                << 0;
    // Shorter than the threshold: only seen while the threshold is 1.
    QTest::newRow("exception reply") << none << query << true << withCrc(hexBytes("01 83 02")) << none << 0;
    QTest::newRow("reply cut short") << none << query << true << measured.chopped(3) << none << 0;

    // A single-parameter read fills only parameter 9, and a flipped CRC bit rejects it.
    QTest::newRow("one parameter") << none << "cmdREADS(9)" << false << blockReply({10000})
                                   << QStringList{"txtsetValue(9)=1.0000"} << 0;
    QTest::newRow("one parameter, CRC bit flipped") << none << "cmdREADS(9)" << false
                                                    << flipped(blockReply({10000}), 5, 0) << none << 0;
    // The address answer is accepted both in its FA form and from the station's own address, each
    // only with a correct CRC.
    QTest::newRow("address answer") << none << "cmdReadAdd" << false << withCrc(hexBytes("FA 25 01 07"))
                                    << QStringList{"txtSetID(0)=7", "txtStationID=7"} << 0;
    QTest::newRow("address answer, CRC bit flipped") << none << "cmdReadAdd" << false
                                                     << flipped(withCrc(hexBytes("FA 25 01 07")), 4, 3) << none << 0;
    QTest::newRow("address answer from its own address") << none << "cmdReadAdd" << false
                                                         << withCrc(hexBytes("07 25 02 07"))
                                                         << QStringList{"txtSetID(0)=7", "txtStationID=7"} << 0;
    QTest::newRow("address answer from its own address, CRC bit flipped")
        << none << "cmdReadAdd" << false << flipped(withCrc(hexBytes("07 25 02 07")), 5, 1) << none << 0;
    // The echo of an address change sets both address boxes. A parameter write's echo is only
    // shown.
    QTest::newRow("address change echo") << QStringList{"txtSetID(1)=2"} << "cmdChangeID" << false
                                         << hexBytes("01 06 0B 00 00 02 0A 2F")
                                         << QStringList{"txtSetID(0)=2", "txtStationID=2"} << 0;
    QTest::newRow("write echo: only shown") << QStringList{"txtsetValue(3)=4000"} << "cmdSet(3)" << false
                                            << hexBytes("01 06 0A 09 0F A0 5F 98") << none << 0;
}

// Whatever the bytes, the event is counted, every byte is shown, the buffer
// is emptied and the green lamp comes forward; only a well-formed reply to
// the last request changes a field.
void ReplyHandlerTest::onlyAWellFormedReplyIsDecoded()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, button);
    QFETCH(bool, reopened);
    QFETCH(QByteArray, received);
    QFETCH(QStringList, changed);
    QFETCH(int, blackened);

    WindowFixture f;
    // Each "name=text" entry is typed into the line edit with that object name before the request.
    for (const QString& entry : typed) {
        const QStringList nameAndText = entry.split(QLatin1Char('='));
        f.window->findChild<QLineEdit*>(nameAndText[0])->setText(nameAndText[1]);
    }
    auto* request = f.window->findChild<QAbstractButton*>(button);
    QVERIFY(request);
    click(request);
    // The request itself must not raise a message box.
    QVERIFY(f.boxes.shown.isEmpty());
    // Picking Combo1's entry 3 reopens the port, which leaves the threshold at 1, as the short
    // rows need.
    if (reopened)
        pickEntry(f.c().Combo1, 3);
    for (QLineEdit* box : f.c().txtValue) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, Qt::red);
        box->setPalette(palette);
    }
    const auto before = boxTexts(f.window.get());
    const qint32 events = f.window->eventCount();

    f.port.receive(received);
    QCOMPARE(f.window->eventCount(), events + 1);
    // The echo must show every received byte, including noise and rejected bytes.
    QCOMPARE(f.c().txtState->toPlainText(), replyHexText(received));
    QCOMPARE(f.port.InBufferCount(), 0);
    QCOMPARE(changedBoxes(before, boxTexts(f.window.get())), changed);
    int black = 0;
    // The comparison adds 1 for each box whose text is black.
    for (const QLineEdit* box : f.c().txtValue)
        black += box->palette().color(QPalette::Text) == Qt::black;
    QCOMPARE(black, blackened);
    QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
}

// A write's echo handed over a byte at a time: the event fires from the
// sixth byte on; its first bytes wait for the rest, every byte is shown, and
// the whole echo ends in the boxes, however often it is done.
void ReplyHandlerTest::echoByteByByteEndsInTheBoxes_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QStringList>("changed");

    const QByteArray change = hexBytes("01 06 0B 00 00 02 0A 2F");
    const QByteArray write = hexBytes("01 06 0A 09 0F A0 5F 98");
    const QStringList newAddress{"txtSetID(0)=2", "txtStationID=2"};
    // Address-change rows, with and without leading noise, and a parameter write whose echo
    // changes no box.
    QTest::newRow("address change") << QStringList{"txtSetID(1)=2"} << "cmdChangeID" << QByteArray() << change
                                    << newAddress;
    QTest::newRow("address change after noise") << QStringList{"txtSetID(1)=2"} << "cmdChangeID"
                                                << hexBytes("FF 01 33") << change << newAddress;
    QTest::newRow("parameter write") << QStringList{"txtsetValue(3)=4000"} << "cmdSet(3)" << QByteArray() << write
                                     << QStringList{};
}

void ReplyHandlerTest::echoByteByByteEndsInTheBoxes()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, button);
    QFETCH(QByteArray, noise);
    QFETCH(QByteArray, echo);
    QFETCH(QStringList, changed);

    WindowFixture f;
    auto* request = f.window->findChild<QAbstractButton*>(button);
    QVERIFY(request);
    // Five rounds show that the state left by one echo does not spoil the next.
    for (int round = 0; round < 5; ++round) {
        for (const QString& entry : typed) {
            const QStringList nameAndText = entry.split(QLatin1Char('='));
            f.window->findChild<QLineEdit*>(nameAndText[0])->setText(nameAndText[1]);
        }
        // Both address boxes are set back to 1, so the echo's change to 2 shows as a change in
        // every round.
        f.c().txtSetID[0]->setText(QStringLiteral("1"));
        f.c().txtStationID->setText(QStringLiteral("1"));
        click(request);
        const auto before = boxTexts(f.window.get());
        const qint32 events = f.window->eventCount();
        // Noise and echo are fed one byte per receive call.
        const QByteArray line = noise + echo;
        for (const char byte : line)
            f.port.receive(QByteArray(1, byte));
        // One event a byte from the sixth on, each showing all it holds.
        QCOMPARE(f.window->eventCount(), events + int(line.size()) - 5);
        QCOMPARE(f.c().txtState->toPlainText(), replyHexText(line));
        QCOMPARE(f.port.InBufferCount(), 0);
        QCOMPARE(changedBoxes(before, boxTexts(f.window.get())), changed);
        QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
    }
}

QTEST_MAIN(ReplyHandlerTest)
#include "tst_reply_handler.moc"
