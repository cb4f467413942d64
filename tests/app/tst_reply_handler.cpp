// The port's event through the window: counting, the hex echo, dispatch by
// the last request, and the fields each reply may touch.
#include "support/reply_bytes.h"
#include "support/ui_actions.h"
#include "support/window_fixture.h"
#include "ui/lamps.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Every text of the window's single-line boxes, by name.
QMap<QString, QString> boxTexts(const QWidget* window)
{
    QMap<QString, QString> texts;
    for (const QLineEdit* box : window->findChildren<QLineEdit*>())
        if (!box->objectName().isEmpty())
            texts.insert(box->objectName(), box->text());
    return texts;
}

}  // namespace

class ReplyHandlerTest : public QObject {
    Q_OBJECT
private slots:
    void otherEventsAreOnlyCounted();
    void writeReplyIsOnlyShown();
    void onlyTheLatestReplyIsShown();
    void measurementReplyFillsValues();
    void readAllFillsParametersEvenHidden();
    void singleReadLandsInItsField();
    void addressReadFillsBothBoxes();
    void addressChangeEchoKeepsNewAddress();
    void emptyReceiveEventDecodesNothing();
    void decimalCommaLocale();
    void randomRepliesTouchOnlyTheirFields();
};

void ReplyHandlerTest::otherEventsAreOnlyCounted()
{
    WindowFixture f;
    click(f.c().comDoOnce);
    const auto before = boxTexts(f.window.get());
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
    f.c().txtsetValue[3]->setText("4000");
    click(f.c().cmdSet[3]);
    bringToFront(f.c().ImgYellow);
    const auto before = boxTexts(f.window.get());
    f.port.receive(hexBytes("01 06 0A 09 0F A0 5F 98"));
    QCOMPARE(f.c().txtState->toPlainText(), QStringLiteral(" 01 06 0A 09 0F A0 5F 98"));
    QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
    QCOMPARE(boxTexts(f.window.get()), before);
}

void ReplyHandlerTest::onlyTheLatestReplyIsShown()
{
    WindowFixture f;
    click(f.c().cmdREADS[3]);
    f.port.receive(blockReply({4000}));
    f.port.receive(hexBytes("01 03 02 0F A1 00 00 FF"));  // with a trailing byte
    QCOMPARE(f.c().txtState->toPlainText(), QStringLiteral(" 01 03 02 0F A1 00 00 FF"));
    QCOMPARE(f.c().txtsetValue[3]->text(), QStringLiteral("4001"));
    QCOMPARE(f.port.InBufferCount(), 0);
}

void ReplyHandlerTest::measurementReplyFillsValues()
{
    WindowFixture f;
    f.c().txtDataLength->setText("7");
    click(f.c().comDoOnce);
    for (QLineEdit* box : f.c().txtValue) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, Qt::red);
        box->setPalette(palette);
    }
    f.port.receive(blockReply({2534, 4512, 100, 101, 250, 3599, 10000}));
    const QStringList expected{"25.34", "45.12", "1000", "101", "2.50", "359.9"};
    QCOMPARE(f.c().txtsetValue[0]->text(), QStringLiteral("1.0000"));
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(f.c().txtValue[k]->text(), expected[k]);
        QCOMPARE(f.c().txtValue[k]->palette().color(QPalette::Text), QColor(Qt::black));
    }
    QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
}

void ReplyHandlerTest::readAllFillsParametersEvenHidden()
{
    WindowFixture f;
    click(f.c().cmdReadRef);
    f.port.receive(blockReply({10000, 15000, 65534, 4000, 20000, 0, 3000, 65535, 32768, 10000, 32769, 1, 400,
                               2000, 0, 3600, 777}));
    QCOMPARE(f.c().txtsetValue[1]->text(), QStringLiteral("1.5000"));
    QCOMPARE(f.c().txtsetValue[2]->text(), QStringLiteral("-1"));
    QCOMPARE(f.c().txtsetValue[15]->text(), QStringLiteral("3600"));
    QVERIFY(f.c().txtState->toPlainText().contains(QStringLiteral(" 03 09")));  // register 22, shown only here
    for (const QLineEdit* box : f.c().txtValue)
        QCOMPARE(box->text(), QStringLiteral("0"));
}

void ReplyHandlerTest::singleReadLandsInItsField()
{
    WindowFixture f;
    click(f.c().cmdREADS[9]);
    f.port.receive(hexBytes("01 03 02 27 10 00 00"));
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
    f.port.receive(hexBytes("FA 25 01 07 00 00"));
    QCOMPARE(f.c().txtSetID[0]->text(), QStringLiteral("7"));
    QCOMPARE(f.c().txtStationID->text(), QStringLiteral("7"));
    click(f.c().comDoOnce);
    QCOMPARE(quint8(f.port.written.last()[0]), quint8(7));
}

void ReplyHandlerTest::addressChangeEchoKeepsNewAddress()
{
    WindowFixture f;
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
    f.port.raise(CommControl::kEventReceive);
    QCOMPARE(f.c().txtState->toPlainText(), QString());
    QCOMPARE(boxTexts(f.window.get()), before);
    QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
}

void ReplyHandlerTest::decimalCommaLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        WindowFixture f;
        click(f.c().comDoOnce);
        f.port.receive(blockReply({2534, 5, 12345, 101, 250, 3599}));
        QCOMPARE(f.c().txtValue[0]->text(), QStringLiteral("25,34"));
        QCOMPARE(f.c().txtValue[1]->text(), QStringLiteral("0,05"));
        QCOMPARE(f.c().txtValue[2]->text(), QStringLiteral("123450"));
        QCOMPARE(f.c().txtValue[5]->text(), QStringLiteral("359,9"));

        // Typed values use the same separator.
        f.c().txtsetValue[9]->setText("1,5");
        click(f.c().cmdSet[9]);
        QCOMPARE(f.port.written.last().mid(4, 2), hexBytes("3A 98"));
    }
    QLocale::setDefault(previous);
}

void ReplyHandlerTest::randomRepliesTouchOnlyTheirFields()
{
    WindowFixture f;
    QRandomGenerator random(4182);
    const std::function<void()> requests[] = {
        [&] { click(f.c().comDoOnce); },     [&] { click(f.c().cmdReadRef); },
        [&] { click(f.c().cmdREADS[int(random.bounded(16))]); },
        [&] { click(f.c().cmdSet[3]); },        [&] { click(f.c().cmdReadAdd); },
    };
    const QString unchanging[] = {"txtFunID", "txtStartID", "txtDataLength", "txtTimerSet", "txtCommand", "txtSetID(1)"};
    for (int round = 0; round < 3000; ++round) {
        requests[round % 5]();
        const auto before = boxTexts(f.window.get());
        QByteArray reply(int(random.bounded(48)), Qt::Uninitialized);
        for (char& byte : reply)
            byte = char(random.bounded(256));
        f.port.setRThreshold(1);
        f.port.receive(reply);
        if (reply.isEmpty())
            f.port.raise(CommControl::kEventReceive);
        const auto after = boxTexts(f.window.get());
        for (const QString& name : unchanging)
            QCOMPARE(after.value(name), before.value(name));
        QCOMPARE(frontLamp(f.c()), f.c().imgConnected);
        f.c().txtStationID->setText("1");
    }
}

QTEST_MAIN(ReplyHandlerTest)
#include "tst_reply_handler.moc"
