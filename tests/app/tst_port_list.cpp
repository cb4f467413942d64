// The port list and the baud list act only on a pick, and the port list's
// menu assigns devices, through the real widgets of the window.
#include "support/fake_device_enumerator.h"
#include "support/pty_pair.h"
#include "support/ui_actions.h"
#include "support/window_fixture.h"
#include "ui/assign_port_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QTest>

namespace {

// A wheel notch over the widget's middle, as the window system delivers it:
// the application first gives the focus to a widget that takes it by wheel.
void wheelOver(QWidget* widget, int notches)
{
    // The event sits at the widget's centre in both local and global coordinates. An angle delta
    // of -120 per notch is one downward notch in Qt's wheel units, which is why the "wheel" rows
    // expect the next entry (COM4 to COM5, for example).
    const QPoint at = widget->rect().center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Marking the event spontaneous lets QApplication::notify run its window-system path for wheel
    // events. That path gives wheel focus before delivery, which the focus-dependent rows rely on.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Calling notify delivers the event at once, so the focus change and the widget's own handling
    // have both happened when the helper returns.
    QApplication::instance()->notify(widget, &wheel);
}

// Opens the list with the keyboard, walks to the entry and takes it with Enter.
void pickWithKeyboard(QComboBox* list, int entry)
{
    // Alt+Down opens the combo box's popup from the keyboard without touching the entry.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = list->view();
    // The popup is its own window. Waiting until it is exposed makes the following keys go to the
    // open list.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // The popup may have no current row (row -1), so counting starts from row 0. Example: current
    // row 4 and entry 5 send one Down; entry 3 sends one Up.
    const int from = std::max(view->currentIndex().row(), 0);
    for (int row = from; row < entry; ++row)
        QTest::keyClick(view, Qt::Key_Down);
    for (int row = from; row > entry; --row)
        QTest::keyClick(view, Qt::Key_Up);
    // Return takes the highlighted entry and closes the popup, the same way a user's pick does.
    QTest::keyClick(view, Qt::Key_Return);
}

// Opens the list by its arrow and clicks the entry.
void pickWithMouse(QComboBox* list, int entry)
{
    // The style is asked for the arrow's rectangle as it is drawn for an editable box, so the
    // click lands on the drop-down button rather than in the line edit.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = true;
    const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
    QTest::mouseClick(list, Qt::LeftButton, {}, arrow.center());
    QAbstractItemView* view = list->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // visualRect of the entry's model index gives its place inside the popup's viewport, so the
    // click hits that row.
    const QPoint at = view->visualRect(view->model()->index(entry, 0)).center();
    // Moving there first highlights the entry under the pointer before the click takes it, as
    // hovering would.
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Runs one step on the list: "focus", "type:TEXT", "enter", "leave",
// "down", "wheel", "pick-key:ENTRY", "pick-mouse:ENTRY".
void act(const WindowFixture& f, QComboBox* list, const QString& step)
{
    // section(':', 1) keeps everything after the first colon, so "pick-key:5" gives "5". Steps
    // without a colon give an empty argument, which they ignore.
    const QString argument = step.section(QLatin1Char(':'), 1);
    if (step == QLatin1String("focus")) {
        // Focus is given by a real click in the line edit. The QTRY waits until the list reports
        // that it has focus.
        QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(list->hasFocus());
    } else if (step.startsWith(QLatin1String("type:"))) {
        // Ctrl+A selects the text already there, so the typed characters replace it rather than
        // being appended (for example "COM4" becomes "com5").
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(list, argument);
    } else if (step == QLatin1String("enter")) {
        QTest::keyClick(list, Qt::Key_Return);
    } else if (step == QLatin1String("leave")) {
        // Clicking another field moves the focus away, so the list sees a focus-out without any
        // entry being taken.
        QTest::mouseClick(f.c().txtStationID, Qt::LeftButton);
        QTRY_VERIFY(f.c().txtStationID->hasFocus());
    } else if (step == QLatin1String("down")) {
        QTest::keyClick(list, Qt::Key_Down);
    } else if (step == QLatin1String("wheel")) {
        // A single notch over the line edit, with no click first. Whether it changes the entry
        // then depends only on what the earlier steps did with the focus.
        wheelOver(list->lineEdit(), 1);
    } else if (step.startsWith(QLatin1String("pick-key:"))) {
        pickWithKeyboard(list, argument.toInt());
    } else if (step.startsWith(QLatin1String("pick-mouse:"))) {
        pickWithMouse(list, argument.toInt());
    } else {
        // An unknown step fails the row instead of being skipped, so a mistyped step name cannot
        // pass silently.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

}  // namespace

class PortListTest : public QObject {
    Q_OBJECT
private slots:
    void onlyPicksCount_data();
    void onlyPicksCount();
    void menuOpensAssignmentDialog_data();
    void menuOpensAssignmentDialog();
    void tooltipsFollowLinks();
};

// Each row names a list and its steps, and states what should follow. That is every port opening
// so far, the text shown, the settings file after saving, the one message the save shows, and the
// port open afterwards.
void PortListTest::onlyPicksCount_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("opened");  // every opening since start-up, which opened COM4
    QTest::addColumn<QString>("text");        // what the list shows afterwards
    QTest::addColumn<QByteArray>("saved");    // comm.set after "保存设置"
    QTest::addColumn<QString>("shown");       // the message of the save
    QTest::addColumn<int>("portAfterSave");   // 0: closed

    // The fixture opens COM4 at start-up, so every opened list begins with this string. Each pick
    // that reopens adds one more in the same "COMn:9600,N,8,1" form.
    const QString atStart = QStringLiteral("COM4:9600,N,8,1");
    const QString choose = QStringLiteral("请选择端口");
    const QString saved = QStringLiteral("串口设置保存成功");
    // The file content expected when no pick changed anything: port 4 and 9600, matching the
    // start-up opening.
    const QByteArray unchanged("4,9600\r\n");

    // Typed text followed by Enter is not a pick. The port is not reopened and the text stays as
    // typed, then saving shows the choose message and leaves the port closed (0) while the file is
    // left alone.
    QTest::newRow("Combo1: typed com5, Enter")
        << "Combo1" << QStringList{"focus", "type:com5", "enter"} << QStringList{atStart} << "com5" << unchanged
        << choose << 0;
    QTest::newRow("Combo1: typed COM5 exactly, Enter")
        << "Combo1" << QStringList{"focus", "type:COM5", "enter"} << QStringList{atStart} << "COM5" << unchanged
        << choose << 0;
    // A single letter that completes to nothing behaves the same as a full typed name.
    QTest::newRow("Combo1: typed C, nothing completed, Enter")
        << "Combo1" << QStringList{"focus", "type:C", "enter"} << QStringList{atStart} << "C" << unchanged << choose
        << 0;
    QTest::newRow("Combo1: typed COM5, focus leaves")
        << "Combo1" << QStringList{"focus", "type:COM5", "leave"} << QStringList{atStart} << "COM5" << unchanged
        << choose << 0;
    // After typing, a keyboard pick of row 5 does count. COM6 is opened and saved as "6,9600", and
    // the save reports success with port 6 open.
    QTest::newRow("Combo1: typed COM5, then COM6 picked by keyboard")
        << "Combo1" << QStringList{"focus", "type:COM5", "pick-key:5"}
        << QStringList{atStart, "COM6:9600,N,8,1"} << "COM6" << QByteArray("6,9600\r\n") << saved << 6;
    QTest::newRow("Combo1: COM6 picked by mouse")
        << "Combo1" << QStringList{"pick-mouse:5"} << QStringList{atStart, "COM6:9600,N,8,1"} << "COM6"
        << QByteArray("6,9600\r\n") << saved << 6;
    // With the focus on the list, the Down key moves from COM4 to COM5 and counts as a pick that
    // reopens the port.
    QTest::newRow("Combo1: Down arrow with the focus picks COM5")
        << "Combo1" << QStringList{"focus", "down"} << QStringList{atStart, "COM5:9600,N,8,1"} << "COM5"
        << QByteArray("5,9600\r\n") << saved << 5;
    // A wheel notch without the focus leaves COM4 shown and open. The save then succeeds and keeps
    // port 4.
    QTest::newRow("Combo1: wheel without the focus")
        << "Combo1" << QStringList{"wheel"} << QStringList{atStart} << "COM4" << unchanged << saved << 4;
    QTest::newRow("Combo1: wheel with the focus picks COM5")
        << "Combo1" << QStringList{"focus", "wheel"} << QStringList{atStart, "COM5:9600,N,8,1"} << "COM5"
        << QByteArray("5,9600\r\n") << saved << 5;
    // A typed baud rate is not a pick either. The save still reports success but writes 4800
    // rather than the typed 19200, and no reopening happens.
    QTest::newRow("Combo2: typed 19200, focus leaves")
        << "Combo2" << QStringList{"focus", "type:19200", "leave"} << QStringList{atStart} << "19200"
        << QByteArray("4,4800\r\n") << saved << 4;
    QTest::newRow("Combo2: typed 19200, Enter")
        << "Combo2" << QStringList{"focus", "type:19200", "enter"} << QStringList{atStart} << "19200"
        << QByteArray("4,4800\r\n") << saved << 4;
    QTest::newRow("Combo2: wheel without the focus")
        << "Combo2" << QStringList{"wheel"} << QStringList{atStart} << "9600" << unchanged << saved << 4;
    // Picking row 3 of the baud list saves 19200. The port is not reopened, since opened holds
    // only the start-up entry.
    QTest::newRow("Combo2: 19200 picked by keyboard")
        << "Combo2" << QStringList{"focus", "pick-key:3"} << QStringList{atStart} << "19200"
        << QByteArray("4,19200\r\n") << saved << 4;
}

void PortListTest::onlyPicksCount()
{
    QFETCH(QString, list);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, opened);
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);
    QFETCH(QString, shown);
    QFETCH(int, portAfterSave);

    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    // The two members have different types, so Combo1 is cast to QComboBox* to give the
    // conditional a single type.
    QComboBox* control = list == QLatin1String("Combo1") ? static_cast<QComboBox*>(f.c().Combo1) : f.c().Combo2;
    for (const QString& step : std::as_const(steps)) {
        act(f, control, step);
        // A failed check inside act returns only from act, so the loop checks here and stops the
        // row at the first failure.
        if (QTest::currentTestFailed())
            return;
    }

    // openedWith records the argument of every opening. Comparing the whole list proves that only
    // picks reopened the port.
    QCOMPARE(f.port.openedWith, opened);
    QVERIFY(f.port.PortOpen());
    QCOMPARE(control->currentText(), text);
    // No message box may appear before the save; the save's single message is checked after the
    // click.
    QCOMPARE(f.boxes.texts(), QStringList{});

    // cmdCom writes the settings. The file content, the one message shown and the port state
    // afterwards then show what the steps left behind.
    click(f.c().cmdCom);
    QCOMPARE(fileContent(f.settingsPath), saved);
    QCOMPARE(f.boxes.texts(), QStringList{shown});
    // A closed port is compared as 0, otherwise its number, matching the portAfterSave column.
    QCOMPARE(f.port.PortOpen() ? int(f.port.CommPort()) : 0, portAfterSave);
}

void PortListTest::menuOpensAssignmentDialog_data()
{
    // One row for each way of asking for the menu: the mouse, the menu key, and Shift+F10.
    QTest::addColumn<QString>("how");
    QTest::newRow("right click") << "right click";
    QTest::newRow("menu key") << "menu key";
    QTest::newRow("Shift+F10") << "Shift+F10";
}

void PortListTest::menuOpensAssignmentDialog()
{
    QFETCH(QString, how);

    // A pseudo-terminal supplies a real device path for the fake enumerator to list and for the
    // link to point at.
    PtyPair adapter;
    QVERIFY(adapter.isValid());
    FakeDeviceEnumerator devices;
    // The enumerator lists exactly one device, whose path is the pseudo-terminal's slave end, so
    // the dialog's list must hold just that row.
    devices.table = {{adapter.slavePath(), "FT232R USB UART", "FTDI", "A50285BI", "0403:6001", QString()}};
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The environment variable points the port-link folder into the temporary directory, so the
    // link the dialog makes lands there. It is cleared near the end.
    qputenv("TV4182E_PORT_DIR", folder.filePath("ports").toLocal8Bit());
    FakeCommControl port;
    RecordingMessageBoxes boxes;
    frmMain window(port, boxes, writeCommSet(folder), &devices);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QComboBox* list = window.controls().Combo1;

    if (how == QLatin1String("right click")) {
        const QPoint at = list->lineEdit()->rect().center();
        // A mouse-reason context-menu event at the line edit's centre is marked spontaneous and
        // delivered at once, like the wheel helper's event.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list->lineEdit()->mapToGlobal(at));
        QSpontaneKeyEvent::setSpontaneous(&rightClick);
        QApplication::instance()->notify(list->lineEdit(), &rightClick);
    } else {
        // The keyboard routes need the focus on the list first, so it is clicked and the test
        // waits for the focus.
        QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(list->hasFocus());
        if (how == QLatin1String("menu key"))
            QTest::keyClick(list, Qt::Key_Menu);
        else
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    }
    // The menu is found by its object name among the window's descendants, and must be visible
    // with one action.
    auto* menu = window.findChild<QMenu*>(QStringLiteral("mnuPortList"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("分配串口设备…"));
    // Down highlights the menu's only action and Return triggers it, which should open the dialog.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);

    auto* dialog = window.findChild<AssignPortDialog*>(QStringLiteral("dlgAssignPort"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    auto* devicesShown = dialog->findChild<QTreeWidget*>(QStringLiteral("lstDevices"));
    QCOMPARE(devicesShown->topLevelItemCount(), 1);
    // The Path column must show the slave path the enumerator reported.
    QCOMPARE(devicesShown->topLevelItem(0)->text(AssignPortDialog::Path), adapter.slavePath());

    // Assigning COM4, the port open now, links it and is said to count at the next pick.
    devicesShown->topLevelItem(0)->setSelected(true);
    // Assigning the selected device to COM4 must create a symlink named ports/COM4 whose target is
    // the slave path.
    click(dialog->findChild<QPushButton*>(QStringLiteral("cmdAssign")));
    QCOMPARE(QFile::symLinkTarget(folder.filePath("ports/COM4")), adapter.slavePath());
    // The status label must carry the in-use wording, because COM4 is the port currently open.
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("lblStatus"))->text().contains(QStringLiteral("正在使用")));
    // The dialog touched no port and ran no handler.
    QCOMPARE(port.openedWith, QStringList{"COM4:9600,N,8,1"});
    QVERIFY(port.PortOpen());
    QVERIFY(boxes.shown.isEmpty());
    // The variable is cleared so that later windows in this process do not see the temporary
    // folder.
    qunsetenv("TV4182E_PORT_DIR");
    dialog->close();
}

void PortListTest::tooltipsFollowLinks()
{
    PtyPair adapter;
    QVERIFY(adapter.isValid());
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    qputenv("TV4182E_PORT_DIR", ports.path().toLocal8Bit());
    WindowFixture f;
    QComboBox* list = f.c().Combo1;
    // Before any link exists, row 6's tooltip is just the plain device path.
    QCOMPARE(list->itemData(6, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS6"));

    // A link made while the program runs shows when the list next opens.
    QVERIFY(QFile::link(adapter.slavePath(), ports.filePath("COM7")));
    // COM8 links to a path that does not exist, giving a dangling link.
    QVERIFY(QFile::link(ports.filePath("gone"), ports.filePath("COM8")));
    // Opening the popup is what rereads the links; the tooltips are checked while it is open.
    list->showPopup();
    QCOMPARE(list->itemData(6, Qt::ToolTipRole).toString(),
             ports.filePath("COM7") + QStringLiteral(" → ") + adapter.slavePath());
    // A dangling link's tooltip shows the link, its target and a suffix saying the device is
    // absent.
    QCOMPARE(list->itemData(7, Qt::ToolTipRole).toString(),
             ports.filePath("COM8") + QStringLiteral(" → ") + ports.filePath("gone") + QStringLiteral("（设备不在）"));
    // Row 0 has no link in the folder, so it keeps its plain device path.
    QCOMPARE(list->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS0"));
    list->hidePopup();
    qunsetenv("TV4182E_PORT_DIR");
}

QTEST_MAIN(PortListTest)
#include "tst_port_list.moc"
