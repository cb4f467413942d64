// scan on a scripted line: who is found, what is retried, what the lines
// carry with and without a baud of the line's own, and scan's short timeout.
#include "cli/bus_scan.h"
#include "cli/cli_run.h"
#include "link/rtu_master.h"
#include "support/fake_bus_line.h"
#include "support/reply_bytes.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdio>

namespace {

using Answers = QList<QList<QByteArray>>;

const QList<QByteArray> kSilence{};
// A pause: the wait ends at its deadline, so the bytes after it come late.
const QByteArray kPause;
const QString kTime = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z");
const QString kValues = QStringLiteral(",21\\.29,58\\.28,41290,101,2\\.41,279\\.2\n");

QList<QByteArray> readingFrom(int address)
{
    return {blockReply({2129, 5828, 4129, 101, 241, 2792}, address)};
}

QList<QByteArray> damagedFrom(int address)
{
    return {readingFrom(address).first().left(9)};
}

QByteArray contentOf(std::FILE* file)
{
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, qsizetype(count));
    std::fclose(file);
    return bytes;
}

}  // namespace

class TestBusScan : public QObject {
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void timeoutFromTheBaud_data();
    void timeoutFromTheBaud();
    void timeoutOnTheLine_data();
    void timeoutOnTheLine();
    void suggestedTimeout_data();
    void suggestedTimeout();
};

void TestBusScan::scan_data()
{
    QTest::addColumn<bool>("lineHasBaud");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<Answers>("answers");  // to each request in turn
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("printed");  // a pattern of the whole output
    QTest::addColumn<QString>("said");     // on stderr; empty: nothing

    const QString header = QStringLiteral("time,address,baud,temperature,humidity,illuminance,pressure,wind_speed,"
                                          "wind_direction\n");
    const QString gatewayHeader = QString(header).remove(QStringLiteral("baud,"));
    QTest::newRow("one of three; silence is absence, not retried")
        << true << QStringList{"--to", "3"} << Answers{kSilence, readingFrom(2), kSilence} << 3 << int(kExitDone)
        << header + kTime + ",2,9600" + kValues << "";
    QTest::newRow("a gateway's line: no baud in the lines")
        << false << QStringList{"--to", "3"} << Answers{kSilence, readingFrom(2), kSilence} << 3 << int(kExitDone)
        << gatewayHeader + kTime + ",2" + kValues << "";
    QTest::newRow("damaged, then whole on the retry")
        << true << QStringList{"--from", "4", "--to", "6"}
        << Answers{kSilence, damagedFrom(5), readingFrom(5), kSilence} << 4 << int(kExitDone)
        << header + kTime + ",5,9600" + kValues << "";
    QTest::newRow("damaged on every try: somebody there, said, none found")
        << true << QStringList{"--to", "2"} << Answers{damagedFrom(1), damagedFrom(1), damagedFrom(1), kSilence} << 4
        << int(kExitDeviceFailed) << header << "scan on COM4, address 1 at 9600 baud: only damaged replies (3 tries)";
    QTest::newRow("an exception: somebody there, said")
        << true << QStringList{"--to", "1"} << Answers{{withCrc(hexBytes("01 83 02"))}} << 1 << int(kExitDeviceFailed)
        << header << "scan on COM4, address 1 at 9600 baud: the device refused it: exception 2";
    QTest::newRow("two bauds in the order given")
        << true << QStringList{"--to", "2", "--bauds", "19200,4800"}
        << Answers{readingFrom(1), kSilence, kSilence, readingFrom(2)} << 4 << int(kExitDone)
        << header + kTime + ",1,19200" + kValues + kTime + ",2,4800" + kValues << "";
    QTest::newRow("nobody") << true << QStringList{"--from", "246"} << Answers{} << 2 << int(kExitDeviceFailed) << header
                            << "";
    QTest::newRow("a gateway's 'nobody there' (0A, 0B) is silence")
        << false << QStringList{"--to", "3"}
        << Answers{{withCrc(hexBytes("01 83 0B"))}, readingFrom(2), {withCrc(hexBytes("03 83 0A"))}} << 3
        << int(kExitDone) << gatewayHeader + kTime + ",2" + kValues << "";
    // Address 1 answers after its timeout, while the line falls quiet for 2.
    QTest::newRow("an answer after its timeout: found, and said")
        << true << QStringList{"--to", "3"} << Answers{{kPause, readingFrom(1).first()}, kSilence, kSilence} << 3
        << int(kExitDone) << header + kTime + ",1,9600" + kValues
        << "scan on COM4: address 1 answered after the timeout; try --timeout 100";
    QTest::newRow("the last address's late answer, before the next baud")
        << true << QStringList{"--from", "3", "--to", "3", "--bauds", "9600,4800"}
        << Answers{{kPause, readingFrom(3).first()}, kSilence} << 2 << int(kExitDone)
        << header + kTime + ",3,9600" + kValues << "scan on COM4: address 3 answered after the timeout; try --timeout 100";
}

void TestBusScan::scan()
{
    QFETCH(bool, lineHasBaud);
    QFETCH(QStringList, words);
    QFETCH(Answers, answers);
    QFETCH(int, requests);
    QFETCH(int, status);
    QFETCH(QString, printed);
    QFETCH(QString, said);

    const ParsedCommandLine parsed =
        parseCommandLine(QStringList{"tv4182e-cli", "--port", "COM4", "--format", "csv", "scan"} + words);
    QVERIFY2(parsed.action == ParsedCommandLine::Action::Run, qPrintable(parsed.error));
    FakeBusLine line;
    line.baudOfItsOwn = lineHasBaud;
    line.answers = answers;
    RtuMaster master(line, {parsed.options.baudRate, parsed.options.timeoutMs, parsed.options.retries});
    QCOMPARE(master.open(QStringLiteral("/dev/ttyS0")), OpenFailure::None);

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    QVERIFY(out && err);
    int scanned = -1;
    {
        Console console(out, err);
        scanned = scanBus(parsed.options, master, QStringLiteral("/dev/ttyS0"), OutputFormatter(OutputFormat::Csv),
                          console);
        console.finish();
    }
    const QString printedOut = QString::fromUtf8(contentOf(out));
    const QString printedErr = QString::fromUtf8(contentOf(err));
    QCOMPARE(scanned, status);
    QCOMPARE(int(line.written.size()), requests);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(printed)).match(printedOut).hasMatch(),
             qPrintable(printedOut));
    if (said.isEmpty())
        QVERIFY2(printedErr.isEmpty(), qPrintable(printedErr));
    else
        QVERIFY2(printedErr.contains(said) && printedErr.count(QLatin1Char('\n')) == 1, qPrintable(printedErr));
}

// The request and the reply on the wire at 11 bits a character, and 30 ms
// for the sensor to turn round.
void TestBusScan::timeoutFromTheBaud_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("timeoutMs");

    QTest::newRow("4800: 25 x 11 / 4800 = 57.3 ms + 30") << 4800 << 88;
    QTest::newRow("9600: 28.6 ms + 30") << 9600 << 59;
    QTest::newRow("19200: 14.3 ms + 30") << 19200 << 45;
}

void TestBusScan::timeoutFromTheBaud()
{
    QFETCH(int, baud);
    QFETCH(int, timeoutMs);
    QCOMPARE(scanTimeoutMs(baud), timeoutMs);
}

// A gateway's baud is not ours to know: a Modbus TCP gateway's answer is
// waited for (it answers for absent units too); a transparent one gets room
// for the slowest baud and the network.
void TestBusScan::timeoutOnTheLine_data()
{
    QTest::addColumn<QString>("lineName");
    QTest::addColumn<int>("timeoutMs");

    QTest::newRow("serial at 9600") << "/dev/ttyS0" << 59;
    QTest::newRow("Modbus TCP gateway") << "tcp://127.0.0.1:502" << 1000;
    QTest::newRow("RTU over TCP gateway") << "rtu-over-tcp://127.0.0.1:4001" << 200;
}

void TestBusScan::timeoutOnTheLine()
{
    QFETCH(QString, lineName);
    QFETCH(int, timeoutMs);
    QCOMPARE(scanTimeoutMs(lineName, 9600), timeoutMs);
}

void TestBusScan::suggestedTimeout_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("suggested");

    QTest::newRow("62 ms after a 59 ms timeout: 93, so 100") << 62 << 59 << 100;
    QTest::newRow("80 ms after 50: 120, so 150") << 80 << 50 << 150;
    QTest::newRow("at once, after 59: more than 59") << 0 << 59 << 100;
    QTest::newRow("700 ms after 200: 1050") << 700 << 200 << 1050;
}

void TestBusScan::suggestedTimeout()
{
    QFETCH(int, afterMs);
    QFETCH(int, timeoutMs);
    QFETCH(int, suggested);
    QCOMPARE(suggestedTimeoutMs(afterMs, timeoutMs), suggested);
}

QTEST_GUILESS_MAIN(TestBusScan)
#include "tst_bus_scan.moc"
