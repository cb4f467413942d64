// The window from process start to its first paint, then idle: polling never
// started, the port open on the virtual sensor as the saved settings name it.
#include "arguments.h"
#include "counting_message_boxes.h"
#include "process_usage.h"
#include "window_modes.h"

#include "app/frm_main.h"
#include "app/program_start.h"
#include "first_paint_watch.h"
#include "link/qt_comm_control.h"

#include <QApplication>
#include <QTimer>

#include <iostream>

int runIdleMode(int argc, char** argv)
{
    // Before anything else, so that this process's own start counts as little as possible.
    const std::int64_t enteredNs = monotonicNs();
    const std::int64_t sinceStartAtEntryNs = sinceProcessStartNs();
    const Arguments arguments({argv + 2, argv + argc});
    if (!arguments.valid()) {
        std::cerr << "idle: " << arguments.error() << '\n';
        return 2;
    }
    const std::int64_t launchedAtNs = arguments.number("launched-at", enteredNs - sinceStartAtEntryNs);
    const int idleMs = int(arguments.number("idle-seconds", 10) * 1000);

    prepareEventLoop();
    QApplication app(argc, argv);
    prepareApplication();
    QtCommControl port;
    CountingMessageBoxes boxes;
    frmMain window(port, boxes, QString::fromStdString(arguments.text("settings")));

    UsageReading atFirstPaint;
    std::int64_t paintedAtNs = 0;
    new FirstPaintWatch(&window, [&] { paintedAtNs = monotonicNs(); }, [&] {
        atFirstPaint = ownUsage();
        QTimer::singleShot(idleMs, &app, &QCoreApplication::quit);
    });
    showCentred(window);
    QApplication::exec();

    const UsageReading atEnd = ownUsage();
    std::cout << "port_open " << (port.PortOpen() ? 1 : 0) << '\n'
              << "polling " << (window.timer2().isActive() ? 1 : 0) << '\n'
              << "first_paint_ms " << double(paintedAtNs - launchedAtNs) / 1e6 << '\n'
              << "startup_cpu_s " << atFirstPaint.cpuSeconds << '\n'
              << "idle_cpu_s " << atEnd.cpuSeconds - atFirstPaint.cpuSeconds << '\n'
              << "idle_wakeups " << atEnd.contextSwitches - atFirstPaint.contextSwitches << '\n'
              << "idle_seconds " << idleMs / 1000.0 << '\n'
              << "peak_rss_kb " << atEnd.peakResidentKb << '\n'
              << "message_boxes " << boxes.count << '\n';
    return port.PortOpen() ? 0 : 1;
}
