// The traffic record and its window: the ring's bound, what each entry says,
// errors only, pause, clear, copy and the CSV export, through the window's
// own buttons.
#include "device/sensor_operations.h"
#include "support/reply_bytes.h"
#include "support/ui_actions.h"
#include "ui/traffic_log_model.h"
#include "ui/traffic_log_window.h"
#include "ui/watch_feed.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// Exercises the traffic record and its window. TrafficRecord is checked as a bounded ring and
// TrafficLogModel as following it. TrafficLogWindow is checked for its cell texts, the errors-only
// filter, pause, clear, copy and CSV export, all driven through its own buttons. LogFixture ties a
// WatchFeed to a clock the test sets and builds the window over the feed's record, so each
// exchange adds a sent entry and then a received one at chosen times. Tests call the window's
// refresh before reading rows, except where the window's own refresh is awaited. Each window keeps
// its places in a file inside a temporary folder.
constexpr qint64 kStart = 1'700'000'000'000;

// Builds the same measurement read of address 1 on every call, so the sent and received entries of
// an exchange refer to equal requests.
LastRequest measurementQuery()
{
    const SensorRequest request = measurementRead(1);
    return {request.kind, std::int16_t(*request.firstRegister), 0, request.frame};
}

// A feed on a clock the test moves, and a log window over its record.
struct LogFixture {
    // Members are built in declaration order: now and feed come before window, so the window
    // receives the record of a feed that already exists.
    explicit LogFixture(const QString& placesFile) : window(feed.record(), placesFile) {}

    // The clock is at for the sent entry and at + replyAfter for the received one, so the reply's
    // time since its request is replyAfter. With 42, the SinceRequest cell reads 42 ms.
    void exchange(qint64 at, const QByteArray& reply, qint64 replyAfter = 30)
    {
        now = at;
        feed.reportSent(measurementQuery());
        now = at + replyAfter;
        feed.reportReceived(reply, measurementQuery(), replyMeaning(reply, measurementQuery()));
    }
    QString cell(int row, int column) const
    {
        return window.model()->data(window.model()->index(row, column)).toString();
    }

    qint64 now = kStart;
    // The clock lambda captures this, so the fixture must stay where it was built. Each test keeps
    // it as a local.
    WatchFeed feed{[this] { return now; }};
    TrafficLogWindow window;
};

const QByteArray kReply = blockReply({2534, 4512, 100, 1013, 250, 3599});

}  // namespace

Q_DECLARE_METATYPE(LastRequest)

class TrafficLogTest : public QObject {
    Q_OBJECT
private slots:
    void ringKeepsTheLatest();
    void entriesSayWhatTheyWere();
    void requestsSayWhatTheyAsk_data();
    void requestsSayWhatTheyAsk();
    void errorsOnlyPauseAndClear();
    void copyAndCsvExport();

private:
    QString placesFile() const { return m_folder.filePath(QStringLiteral("windows.ini")); }
    QTemporaryDir m_folder;
};

void TrafficLogTest::ringKeepsTheLatest()
{
    TrafficRecord record;
    // Appending five past kCapacity drops the first five entries. firstSequence 5 shows that
    // numbering carries on from the first append, so at(5) is the oldest entry kept.
    const qint64 appended = TrafficRecord::kCapacity + 5;
    for (qint64 i = 0; i < appended; ++i) {
        TrafficEntry entry;
        entry.time = i;
        record.append(std::move(entry));
    }
    QCOMPARE(record.size(), TrafficRecord::kCapacity);
    QCOMPARE(record.firstSequence(), 5);
    QCOMPARE(record.at(5).time, 5);
    QCOMPARE(record.at(appended - 1).time, appended - 1);

    // A model over it follows the ring: the rows it drops go, the new ones come.
    TrafficLogModel model(record);
    QCOMPARE(model.rowCount(), TrafficRecord::kCapacity);
    // Three more appends move the oldest kept entry from time 5 to time 8. After refresh, the
    // model's row 0 must be that entry and not the one it showed before.
    for (qint64 i = appended; i < appended + 3; ++i) {
        TrafficEntry entry;
        entry.time = i;
        record.append(std::move(entry));
    }
    model.refresh();
    QCOMPARE(model.rowCount(), TrafficRecord::kCapacity);
    QCOMPARE(model.entry(0).time, 8);
    QCOMPARE(model.entry(model.rowCount() - 1).time, appended + 2);
}

void TrafficLogTest::entriesSayWhatTheyWere()
{
    LogFixture f(placesFile());
    f.exchange(kStart, kReply, 42);
    f.exchange(kStart + 50, withCrc(hexBytes("01 83 02")));
    // Two exchanges give four rows, a sent and a received entry for each, in time order, so row 3
    // is the exception reply.
    f.window.refresh();

    QCOMPARE(f.window.model()->rowCount(), 4);
    QCOMPARE(f.cell(0, TrafficLogModel::Direction), QStringLiteral("发送"));
    QCOMPARE(f.cell(0, TrafficLogModel::Bytes), QStringLiteral("01 03 00 00 00 06 C5 C8"));
    QCOMPARE(f.cell(0, TrafficLogModel::Meaning), QStringLiteral("读测量值"));
    // A sent entry has no request before it to measure from, so its SinceRequest cell is empty.
    QCOMPARE(f.cell(0, TrafficLogModel::SinceRequest), QString());
    // The time text ends in the entry's milliseconds: the request at kStart ends in .000, and the
    // reply 42 ms later ends in .042.
    QVERIFY(f.cell(0, TrafficLogModel::Time).endsWith(QStringLiteral(".000")));
    QCOMPARE(f.cell(1, TrafficLogModel::Direction), QStringLiteral("接收"));
    QCOMPARE(f.cell(1, TrafficLogModel::Bytes), QString::fromLatin1(kReply.toHex(' ').toUpper()));
    QCOMPARE(f.cell(1, TrafficLogModel::Meaning),
             QStringLiteral("应答：温度 25.34 ℃，湿度 45.12 %Rh，光照度 1000 Lux，大气压力 1013 Kpa，风速 2.50 m/s，风向 359.9"));
    QCOMPARE(f.cell(1, TrafficLogModel::SinceRequest), QStringLiteral("42 ms"));
    QVERIFY(f.cell(1, TrafficLogModel::Time).endsWith(QStringLiteral(".042")));
    QCOMPARE(f.cell(3, TrafficLogModel::Meaning), QStringLiteral("异常应答 02：非法数据地址"));
}

// Each request the window sends, read back from its frame; a write names the
// parameter and its value as the window shows it.
void TrafficLogTest::requestsSayWhatTheyAsk_data()
{
    QTest::addColumn<LastRequest>("request");
    QTest::addColumn<QString>("meaning");

    using enum RequestKind;
    QTest::newRow("01 03 00 00 00 06") << LastRequest{BlockRead, 0, 0, measurementReadFrame(1, 3, 0, 6)} << "读测量值";
    QTest::newRow("01 03 00 06 00 11") << LastRequest{BlockRead, 6, 0, parameterBlockReadFrame(1, 3)} << "批量读参数";
    QTest::newRow("01 03 00 09 00 01") << LastRequest{ParameterRead, 0, 3, parameterReadFrame(1, 3, 3)}
                                       << "读参数：风速 电压低值";
    QTest::newRow("01 06 0A 07 2E E0") << LastRequest{ParameterWrite, 0, 0, parameterWriteFrame(1, 1, 12000)}
                                       << "写参数：缩放系数 = 1.2000";
    QTest::newRow("01 06 0A 09 0F A0") << LastRequest{ParameterWrite, 0, 0, parameterWriteFrame(1, 3, 4000)}
                                       << "写参数：风速 电压低值 = 4000";
    QTest::newRow("01 06 0A 0D FF FC") << LastRequest{ParameterWrite, 0, 0, parameterWriteFrame(1, 7, 65532)}
                                       << "写参数：温度偏移 = -3";
    QTest::newRow("FA 25 02 00 00 01") << LastRequest{Address, 0, 0, addressReadFrame()} << "读地址";
    QTest::newRow("01 06 0B 00 00 09") << LastRequest{Address, 0, 0, addressChangeFrame(1, 9)} << "修改地址为 9";
}

void TrafficLogTest::requestsSayWhatTheyAsk()
{
    QFETCH(LastRequest, request);
    QFETCH(QString, meaning);
    LogFixture f(placesFile());
    f.feed.reportSent(request);
    f.window.refresh();
    QCOMPARE(f.cell(0, TrafficLogModel::Meaning), meaning);
}

void TrafficLogTest::errorsOnlyPauseAndClear()
{
    LogFixture f(placesFile());
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.exchange(kStart, kReply);
    // The three exchanges are a whole reply, the first nine bytes of a reply, and one noise byte
    // before a whole reply. Only the last two are errors.
    f.exchange(kStart + 50, kReply.left(9));
    f.exchange(kStart + 100, hexBytes("AA") + kReply);
    f.window.refresh();
    QCOMPARE(f.window.model()->rowCount(), 6);

    auto* errorsOnly = f.window.findChild<QCheckBox*>(QStringLiteral("chkErrorsOnly"));
    click(errorsOnly);
    // With errors only, the two error replies remain. Every sent entry and the good reply are
    // hidden.
    QCOMPARE(f.window.model()->rowCount(), 2);
    QCOMPARE(f.cell(0, TrafficLogModel::Meaning), QStringLiteral("应答不完整"));
    QVERIFY(f.cell(1, TrafficLogModel::Meaning).startsWith(QStringLiteral("应答，前有 1 字节杂波：温度 25.34 ℃")));

    // Paused, the rows stay as they are while the record goes on.
    auto* pause = f.window.findChild<QPushButton*>(QStringLiteral("cmdPause"));
    click(pause);
    QCOMPARE(pause->text(), QStringLiteral("继续"));
    // While paused, refresh keeps the two rows even though the record gains an incomplete reply.
    // Resuming shows that reply straight away, without another refresh.
    f.exchange(kStart + 150, kReply.left(3));
    f.window.refresh();
    QCOMPARE(f.window.model()->rowCount(), 2);
    click(pause);
    QCOMPARE(pause->text(), QStringLiteral("暂停"));
    QCOMPARE(f.window.model()->rowCount(), 3);

    click(f.window.findChild<QPushButton*>(QStringLiteral("cmdClear")));
    QCOMPARE(f.window.model()->rowCount(), 0);
    // Clear empties the feed's record as well as the view.
    QCOMPARE(f.feed.record().size(), 0);
    // The filter is turned off again before the next exchange, so both of its entries are
    // expected.
    click(errorsOnly);
    f.exchange(kStart + 200, kReply);
    // QTRY_COMPARE spins the event loop until the count matches, so the rows must come from the
    // window's own refresh, since no refresh is called here.
    QTRY_COMPARE(f.window.model()->rowCount(), 2);  // the window's own refresh
}

void TrafficLogTest::copyAndCsvExport()
{
    LogFixture f(placesFile());
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.exchange(kStart, kReply, 42);
    f.window.refresh();

    QTreeView* view = f.window.view();
    // Row 1 is the received entry, and the whole row is selected for the copy button to copy.
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    click(f.window.findChild<QPushButton*>(QStringLiteral("cmdCopy")));
    // Copied cells are split on tabs. The last cell keeps the newline that ends the row, which is
    // why SinceRequest reads 42 ms followed by a newline.
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\t'));
    QCOMPARE(copied.size(), int(TrafficLogModel::ColumnCount));
    QCOMPARE(copied[TrafficLogModel::Direction], QStringLiteral("接收"));
    QCOMPARE(copied[TrafficLogModel::SinceRequest], QStringLiteral("42 ms\n"));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    f.window.writeCsv(out);
    const QStringList lines = QString::fromUtf8(out.data()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);  // header, two rows, and the end of the last line
    QCOMPARE(lines[0], QStringLiteral("time,direction,bytes,meaning,since_request_ms"));
    // Every CSV field is quoted, and the sent entry's empty SinceRequest becomes an empty quoted
    // field. The time field is taken from the model's cell, so this check does not restate how
    // times are formatted.
    QCOMPARE(lines[1], QStringLiteral("\"%1\",\"发送\",\"01 03 00 00 00 06 C5 C8\",\"读测量值\",\"\"")
                           .arg(f.cell(0, TrafficLogModel::Time)));
    // In the export, since_request_ms holds the bare number 42, without the " ms" that the cell
    // shows.
    QVERIFY(lines[2].endsWith(QStringLiteral("风向 359.9\",\"42\"")));
    QCOMPARE(lines[3], QString());
}

QTEST_MAIN(TrafficLogTest)
#include "tst_traffic_log.moc"
