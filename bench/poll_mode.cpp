// The polling window under measurement: the real window and port adapter,
// polling the virtual sensor, with hooks that note each poll and timestamp
// each reply once the window has handled it and once it has been repainted.
#include "arguments.h"
#include "counting_message_boxes.h"
#include "process_usage.h"
#include "timestamp_files.h"
#include "window_modes.h"

#include "app/frm_main.h"
#include "app/program_start.h"
#include "first_paint_watch.h"
#include "link/qt_comm_control.h"
#include "protocol/hex_text.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <iostream>

namespace {

// The operator's box accepts no shorter period.
constexpr int kShortestOperatorPeriodMs = 50;
// After the last poll, how long its reply may take before the run ends anyway.
constexpr int kLastReplyWaitMs = 1000;
// Polling starts this long after the window's first paint, as an operator's
// click would: the start-up's own work is over by then.
constexpr int kSettleMs = 300;

struct PollRecord {
    int polls = 0;
    int receiveEvents = 0;
    int decoded = 0;  // receive events that showed exactly the expected reply
    bool stopped = false;
    UsageReading atFirstPoll;
    UsageReading atLastPoll;
    std::vector<std::int64_t> ticks;    // each poll, once the timer handler has run
    std::vector<std::int64_t> handled;  // each reply shown, once the window has handled it
    std::vector<std::int64_t> painted;  // the same, once the window has been repainted
};

// Runs a step once the repaints asked for so far are done. Qt posts a
// window's repaint as an event of low priority, and posted events of one
// priority are delivered in the order they were posted; the window's
// backing store is painted and flushed by the time the step runs.
class AfterRepaints final : public QObject {
public:
    void post(std::function<void()> step)
    {
        QCoreApplication::postEvent(this, new Step(std::move(step)), Qt::LowEventPriority);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != Step::kType)
            return QObject::event(event);
        static_cast<Step*>(event)->run();
        return true;
    }

private:
    class Step final : public QEvent {
    public:
        static constexpr QEvent::Type kType = QEvent::User;
        explicit Step(std::function<void()> step) : QEvent(kType), m_step(std::move(step)) {}
        void run() const { m_step(); }

    private:
        std::function<void()> m_step;
    };
};

void printFigures(const PollRecord& record, const CountingMessageBoxes& boxes)
{
    std::cout << "polls " << record.polls << '\n'
              << "receive_events " << record.receiveEvents << '\n'
              << "decoded " << record.decoded << '\n'
              << "message_boxes " << boxes.count << '\n'
              << "polling_cpu_s " << record.atLastPoll.cpuSeconds - record.atFirstPoll.cpuSeconds << '\n'
              << "peak_rss_kb " << ownUsage().peakResidentKb << '\n'
              << "peak_hwm_kb " << residentHighWaterKb() << '\n';
    if (boxes.count > 0)
        std::cerr << "poll: a message box: " << boxes.lastText.toStdString() << '\n';
}

}  // namespace

int runPollMode(int argc, char** argv)
{
    const Arguments arguments({argv + 2, argv + argc});
    if (!arguments.valid()) {
        std::cerr << "poll: " << arguments.error() << '\n';
        return 2;
    }
    const int periodMs = int(arguments.number("period", kShortestOperatorPeriodMs));
    const int pollsWanted = int(arguments.number("polls", 1000));
    const bool hidden = arguments.number("hidden", 0) != 0;
    const bool withTrend = arguments.number("trend", 0) != 0;
    const QString expectedText =
        replyHexText(QByteArray::fromHex(QByteArray::fromStdString(arguments.text("expect"))));

    prepareEventLoop();
    QApplication app(argc, argv);
    prepareApplication();
    QtCommControl port;
    CountingMessageBoxes boxes;
    frmMain window(port, boxes, QString::fromStdString(arguments.text("settings")));
    if (!port.PortOpen()) {
        std::cerr << "poll: the port named in the settings did not open\n";
        return 1;
    }

    PollRecord record;
    record.ticks.reserve(std::size_t(pollsWanted));
    record.handled.reserve(std::size_t(pollsWanted));
    record.painted.reserve(std::size_t(pollsWanted));
    QTimer benchTimer;
    benchTimer.setTimerType(Qt::PreciseTimer);
    const bool operatorPeriod = periodMs >= kShortestOperatorPeriodMs;

    // Connected after the window's own handlers, so these run once theirs
    // have: the values are in their fields by then, and on screen once the
    // repaints their change asked for are done.
    AfterRepaints afterRepaints;
    QObject::connect(&port, &CommControl::OnComm, &window, [&] {
        if (port.CommEvent() != CommControl::kEventReceive)
            return;
        const std::int64_t now = monotonicNs();
        ++record.receiveEvents;
        if (window.controls().txtState->toPlainText() == expectedText) {
            ++record.decoded;
            record.handled.push_back(now);
            afterRepaints.post([&record] { record.painted.push_back(monotonicNs()); });
        }
        if (record.stopped && record.receiveEvents >= record.polls)
            afterRepaints.post([&app] { app.quit(); });
    });
    const auto onPoll = [&] {
        record.ticks.push_back(monotonicNs());
        if (++record.polls < pollsWanted)
            return;
        if (operatorPeriod)
            window.cmdStopOnce_Click();
        else
            benchTimer.stop();
        record.atLastPoll = ownUsage();
        record.stopped = true;
        QTimer::singleShot(kLastReplyWaitMs, &app, &QCoreApplication::quit);
    };
    if (operatorPeriod) {
        QObject::connect(&window.timer2(), &QTimer::timeout, &window, onPoll);
    } else {
        QObject::connect(&benchTimer, &QTimer::timeout, &window, [&] {
            window.Timer2_Timer();
            onPoll();
        });
    }

    const auto startPolling = [&] {
        // Opened as the operator would, before the polling starts: its own
        // start-up is not counted, each poll's share of its work is.
        if (withTrend)
            window.openTrendWindow();
        record.atFirstPoll = ownUsage();
        if (!operatorPeriod) {
            benchTimer.start(periodMs);
            return;
        }
        window.controls().txtTimerSet->setText(QString::number(periodMs));
        window.cmdOneM_Click();
        if (!window.timer2().isActive()) {
            std::cerr << "poll: the window refused the period " << periodMs << " ms\n";
            QCoreApplication::exit(1);
        }
    };
    if (hidden) {
        // Never shown, so never painted: what the polling costs without the drawing.
        QTimer::singleShot(kSettleMs, &window, startPolling);
    } else {
        new FirstPaintWatch(&window, {}, [&] { QTimer::singleShot(kSettleMs, &window, startPolling); });
        showCentred(window);
    }
    if (QApplication::exec() != 0)
        return 1;

    printFigures(record, boxes);
    if (!writeTimestamps(arguments.text("times"), {{"tick", record.ticks}, {"handled", record.handled}, {"painted", record.painted}})) {
        std::cerr << "poll: cannot write the window's timestamps\n";
        return 1;
    }
    return 0;
}
