// The trend and the traffic log beside the window: opened through the real
// context menus of the groups they watch, fed by the window's requests and
// replies, and put back where they were closed.
#include "support/ui_actions.h"
#include "support/window_fixture.h"
#include "ui/traffic_log_model.h"
#include "ui/traffic_log_window.h"
#include "ui/trend_window.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Finds a child widget of the window by its object name. It returns null when no child has that
// name.
QWidget* controlNamed(const frmMain& window, const QString& name)
{
    return window.findChild<QWidget*>(name);
}

// Asks for the context menu of a control, as the operator does.
void askForMenu(QWidget* control, const QString& how)
{
    // A right click is sent as a context-menu event marked spontaneous and passed straight through
    // notify(). The control then handles it as it would a real mouse event.
    if (how == QLatin1String("right click")) {
        const QPoint at = control->rect().center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
        QSpontaneKeyEvent::setSpontaneous(&rightClick);
        QApplication::instance()->notify(control, &rightClick);
        return;
    }
    // The two keyboard ways act on the focused widget. So focus is set first, and the test waits
    // until the control really has it.
    control->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(control->hasFocus());
    if (how == QLatin1String("menu key"))
        QTest::keyClick(control, Qt::Key_Menu);
    else
        QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace

class WatchingWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void openedThroughContextMenus_data();
    void openedThroughContextMenus();
    void requestsAndRepliesReachBothWindows_data();
    void requestsAndRepliesReachBothWindows();
    void windowsKeepTheirPlace_data();
    void windowsKeepTheirPlace();
};

// Each row names a control, how its menu is asked for, the menu that should appear, the item to
// pick from it, and the object name of the window that item opens.
void WatchingWindowsTest::openedThroughContextMenus_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("windowName");

    const QString trend = QStringLiteral("趋势图…");
    const QString log = QStringLiteral("通信记录…");
    QTest::newRow("panel, right click") << "PictureShow" << "right click" << "mnuMeasurementPanel" << trend << "frmTrend";
    QTest::newRow("row name, right click") << "lblDanWei(1)" << "right click" << "mnuMeasurementPanel" << trend
                                           << "frmTrend";
    QTest::newRow("value box, right click") << "txtValue(3)" << "right click" << "mnuMeasurementPanel" << trend
                                            << "frmTrend";
    QTest::newRow("value box, menu key") << "txtValue(0)" << "menu key" << "mnuMeasurementPanel" << trend << "frmTrend";
    QTest::newRow("monitor group, right click") << "Frame1" << "right click" << "mnuMonitor" << log << "frmTrafficLog";
    QTest::newRow("send box, menu key") << "txtCommand" << "menu key" << "mnuMonitor" << log << "frmTrafficLog";
    QTest::newRow("receive box, Shift+F10") << "txtState" << "Shift+F10" << "mnuMonitor" << log << "frmTrafficLog";
}

// The window must be shown and active, otherwise focus and popup menus would not behave as they do
// for the operator.
void WatchingWindowsTest::openedThroughContextMenus()
{
    QFETCH(QString, control);
    QFETCH(QString, how);
    QFETCH(QString, menuName);
    QFETCH(QString, item);
    QFETCH(QString, windowName);

    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QWidget* target = controlNamed(*f.window, control);
    QVERIFY(target);
    askForMenu(target, how);

    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = f.window->findChild<QMenu*>(menuName)) && menu->isVisible());
    // The item sought must be the menu's last action.
    QAction* offered = menu->actions().last();
    QCOMPARE(offered->text(), item);
    // Picks the item from the keyboard, as the operator can.
    menu->setActiveAction(offered);
    QTest::keyClick(menu, Qt::Key_Return);

    QWidget* opened = nullptr;
    QTRY_VERIFY((opened = controlNamed(*f.window, windowName)) && opened->isVisible());
    // What opens must be a top-level window of its own, and it must not block the main window.
    QVERIFY(opened->isWindow());
    QVERIFY(!opened->isModal());
}

void WatchingWindowsTest::requestsAndRepliesReachBothWindows_data()
{
    QTest::addColumn<bool>("openedFirst");
    QTest::newRow("opened before the readings") << true;
    // Both keep what came from the program's start.
    QTest::newRow("opened after the readings") << false;
}

// Sends three measurement requests with their replies. Whether the watching windows are opened
// before or after, they must show the same history.
void WatchingWindowsTest::requestsAndRepliesReachBothWindows()
{
    QFETCH(bool, openedFirst);
    WindowFixture f;
    const auto openBoth = [&] {
        f.window->openTrendWindow();
        f.window->openTrafficLog();
    };
    if (openedFirst)
        openBoth();

    click(f.c().comDoOnce);
    // Each register value of the reply becomes one reading. 2534 becomes 25.34, and 3599 in the
    // sixth place becomes 359.9.
    f.port.receive(blockReply({2534, 4512, 100, 1013, 250, 3599}));
    click(f.c().comDoOnce);
    // Noise and the first 12 bytes of a reply: a gap in the trend.
    f.port.receive(hexBytes("AA BB CC DD EE") + blockReply({2534, 4512, 100, 1013, 250, 3599}).left(12));
    click(f.c().comDoOnce);
    f.port.receive(blockReply({2535, 4512, 100, 1013, 250, 3599}));

    // The main window shows what it always did.
    QCOMPARE(f.c().txtValue[0]->text(), QStringLiteral("25.35"));

    if (!openedFirst)
        openBoth();
    auto* trend = f.window->findChild<TrendWindow*>();
    auto* log = f.window->findChild<TrafficLogWindow*>();

    const TrendHistory& history = trend->history();
    // Three entries: the good first reply, a gap made of NaN values for the broken one, and the
    // third reply.
    QCOMPARE(history.size(), 3);
    QCOMPARE(history.valuesAt(0)[0], 25.34f);
    QCOMPARE(history.valuesAt(0)[5], 359.9f);
    QVERIFY(std::isnan(history.valuesAt(1)[0]));
    QCOMPARE(history.valuesAt(2)[0], 25.35f);

    // Reloads the log's rows before the model is read.
    log->refresh();
    TrafficLogModel* rows = log->model();
    // Six rows, one for each of the three requests and one for each reply, alternating. Row 2 is
    // the second request and row 3 its broken reply, which mentions the 5 noise bytes in front.
    QCOMPARE(rows->rowCount(), 6);
    QCOMPARE(rows->data(rows->index(2, TrafficLogModel::Bytes)).toString(), QStringLiteral("01 03 00 00 00 06 C5 C8"));
    QCOMPARE(rows->data(rows->index(3, TrafficLogModel::Meaning)).toString(), QStringLiteral("应答不完整，前有 5 字节杂波"));
}

// Closed, or still open when the program ends (a stop signal quits the event
// loop and the window goes without closing anything), they keep their place.
void WatchingWindowsTest::windowsKeepTheirPlace_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed") << true;
    QTest::newRow("open when the program ends") << false;
}

// Places both windows, ends them one of the two ways, and checks that a new window on the same
// settings folder reopens them where they were.
void WatchingWindowsTest::windowsKeepTheirPlace()
{
    QFETCH(bool, closed);
    WindowFixture f;
    f.window->openTrendWindow();
    f.window->openTrafficLog();
    auto* trend = f.window->findChild<TrendWindow*>();
    auto* log = f.window->findChild<TrafficLogWindow*>();
    const QRect trendPlace(40, 60, 700, 500);
    const QRect logPlace(120, 90, 640, 300);
    trend->setGeometry(trendPlace);
    log->setGeometry(logPlace);
    // The geometry is read back after setting it, so the later comparison uses what the widgets
    // actually report.
    const QRect trendKept = trend->geometry();
    const QRect logKept = log->geometry();
    if (closed) {
        trend->close();
        log->close();
    } else {
        // Destroys the main window without closing its watching windows first.
        f.window.reset();
    }
    // The places are kept in windows.ini, next to the settings file.
    QVERIFY(QFile::exists(QFileInfo(f.settingsPath).dir().filePath(QStringLiteral("windows.ini"))));

    // A new run with the same settings folder opens them where they were.
    FakeCommControl port;
    RecordingMessageBoxes boxes;
    frmMain again(port, boxes, f.settingsPath);
    again.openTrendWindow();
    again.openTrafficLog();
    QCOMPARE(again.findChild<TrendWindow*>()->geometry(), trendKept);
    QCOMPARE(again.findChild<TrafficLogWindow*>()->geometry(), logKept);
}

QTEST_MAIN(WatchingWindowsTest)
#include "tst_watching_windows.moc"
