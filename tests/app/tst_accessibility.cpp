// What assistive tools and the keyboard find in the window: each control's
// name, role, description and text through Qt's accessibility interface, the
// Tab order, and Enter in the text boxes.
#include "support/reply_bytes.h"
#include "support/ui_actions.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Every read of a control in these tests goes through Qt's accessibility lookup, so each check
// sees what a screen reader would get, not the widget's own getters.
QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A window on screen: a control that is not on screen is read as invisible.
struct ShownWindow : WindowFixture {
    // The window must be shown and made active before reading, because a widget that is not on
    // screen reports the invisible state and every row checking visibility would fail.
    ShownWindow()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    // Each test that uses a shown window checks this first, since focus, Tab and visibility only
    // behave once the window is really the active one.
    bool active() const { return QTest::qWaitForWindowActive(window.get()); }
};

// The layout's name of a focused widget: a drop-down's field stands for the list.
QString controlName(const QWidget* widget)
{
    // A focused drop-down hands focus to its inner edit field, which has no object name; walking
    // up to the first named parent gives the drop-down's name, such as Combo1, for the Tab order
    // list.
    while (widget && widget->objectName().isEmpty())
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAreReadAsTheyAreSeen_data();
    void controlsAreReadAsTheyAreSeen();
    void hiddenRowsAreNotRead();
    void countersAreReadByTheirValuesAfterAPoll();
    void lampReadFollowsTheLampInFront();
    void tabFollowsTheReadingOrder();
    void enterInABoxClicksNothing();
    void enterInADropDownIgnoresTypedText();
};

// Each row names a control by object name and gives what must be read for it. Empty description,
// text or label columns mean nothing is expected there.
void AccessibilityTest::controlsAreReadAsTheyAreSeen_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // Only checked for QLabel widgets and editable boxes; for other roles this column stays empty.
    QTest::addColumn<QString>("text");   // a label's text, a box's value
    // Only a QLabel counts here; the group box around a control also labels it but is filtered out
    // in the test.
    QTest::addColumn<QString>("label");  // the label tied to a box, if any

    using R = QAccessible::Role;
    QTest::newRow("request group") << "Frame10" << R::Grouping << "MODBUS设置" << "" << "" << "";
    // A plain label reads its own text as its name, so name and text columns match.
    QTest::newRow("address label") << "Label8(0)" << R::StaticText << "设备地址" << "" << "设备地址" << "";
    QTest::newRow("address box") << "txtStationID" << R::EditableText << "设备地址" << "" << "1" << "Label8(0)";
    // The name and the relation both come from the label beside the box, so the box reads the
    // label's text exactly as it is drawn.
    QTest::newRow("start box, label misspelt as seen")
        << "txtStartID" << R::EditableText << "超始地址" << "" << "0" << "Label8(1)";
    // On this desktop Qt reads a drop-down by its text; its label names it.
    QTest::newRow("port list") << "Combo1" << R::ComboBox << "COM4" << "" << "" << "Label3";
    // A drop-down's name is its current entry (9600 here); what it is for reaches the reader only
    // through its tied label, Label5(2).
    QTest::newRow("baud list") << "Combo2" << R::ComboBox << "9600" << "" << "" << "Label5(2)";
    QTest::newRow("save button") << "cmdCom" << R::Button << "保存设置" << "" << "" << "";
    QTest::newRow("status group") << "Frame6" << R::Grouping << "运行状态" << "" << "" << "";
    // Of the three stacked status lamps only the red one is in front after start-up; its name
    // carries the colour and its description says what the lamp shows.
    QTest::newRow("red lamp in front")
        << "imgNotConnected" << R::Graphic << "运行状态：红" << "数据采集通讯状态指示" << "" << "";
    // The counters carry no accessible name of their own, so name and text are both the shown
    // count, "0" right after start-up.
    QTest::newRow("event counter") << "lblErrCounter" << R::StaticText << "0" << "误码率" << "0" << "";
    QTest::newRow("send counter") << "lblCounter" << R::StaticText << "0" << "测试统计" << "0" << "";
    // The label is drawn with spaces between its characters, but it is read without them; the
    // value box below uses that spaced-free name.
    QTest::newRow("letter-spaced name") << "lblDanWei(1)" << R::StaticText << "温度" << "" << "温     度" << "";
    // A measured value box is named by its quantity and described by its unit; rows without a
    // unit, like wind direction, have an empty description.
    QTest::newRow("temperature value")
        << "txtValue(0)" << R::EditableText << "温度" << "℃" << "0" << "lblDanWei(1)";
    QTest::newRow("illuminance value")
        << "txtValue(2)" << R::EditableText << "光照度" << "Lux" << "0" << "lblDanWei(7)";
    QTest::newRow("wind direction, no unit")
        << "txtValue(5)" << R::EditableText << "风向" << "" << "0" << "lblDanWei(12)";
    QTest::newRow("unit read as shown") << "lblDanWei(10)" << R::StaticText << "%Rh" << "" << "%Rh" << "";
    QTest::newRow("address row label")
        << "Label2(7)" << R::StaticText << "将地址       改为" << "" << "将地址       改为" << "";
    QTest::newRow("old address") << "txtSetID(0)" << R::EditableText << "将地址" << "" << "1" << "";
    QTest::newRow("new address") << "txtSetID(1)" << R::EditableText << "改为" << "" << "1" << "";
    QTest::newRow("change button") << "cmdChangeID" << R::Button << "修改" << "" << "" << "";
    QTest::newRow("polling period")
        << "txtTimerSet" << R::EditableText << "定时时长(ms)" << "" << "1000" << "Label8(4)";
    QTest::newRow("query button") << "cmdOneM" << R::Button << "循环" << "" << "" << "";
    QTest::newRow("send box, colon left to the eye")
        << "txtCommand" << R::EditableText << "发送命令" << "" << "" << "Label1";
    QTest::newRow("receive box") << "txtState" << R::EditableText << "接收命令" << "" << "" << "Label7";
    QTest::newRow("parameter group") << "Frame4" << R::Grouping << "风速" << "" << "" << "";
    QTest::newRow("parameter label") << "lblsetValue(2)" << R::StaticText << "电压低值" << "" << "电压低值" << "";
    QTest::newRow("hint") << "Label2(0)" << R::StaticText << "值0-10000，默认为4000" << ""
                          << "值0-10000，默认为4000" << "";
    // Several parameter groups share the label text 电压低值, so a box in such a row is read with its
    // group's title in front, for example 风速 电压低值, and its hint as description.
    QTest::newRow("repeated row label, wind speed")
        << "txtsetValue(3)" << R::EditableText << "风速 电压低值" << "值0-10000，默认为4000" << "0"
        << "lblsetValue(2)";
    QTest::newRow("repeated row label, wind direction")
        << "txtsetValue(12)" << R::EditableText << "风向 电压低值" << "值0-10000，默认为400" << "1"
        << "lblsetValue(11)";
    // Buttons in a repeated row read the same group and row prefix followed by their own caption,
    // so two 读出 buttons can be told apart.
    QTest::newRow("read button, repeated row") << "cmdREADS(3)" << R::Button << "风速 电压低值 读出" << "" << "" << "";
    QTest::newRow("write button, repeated row") << "cmdSet(12)" << R::Button << "风向 电压低值 设置" << "" << "" << "";
    // A row whose label appears only once is read by that label alone, with no group title in
    // front.
    QTest::newRow("unique row label")
        << "txtsetValue(7)" << R::EditableText << "温度偏移" << "值-2000-2000，默认为0" << "0" << "lblsetValue(7)";
    QTest::newRow("read button, unique row") << "cmdREADS(7)" << R::Button << "温度偏移 读出" << "" << "" << "";
    // A box whose row has no hint label has an empty description; its value here is the decimal
    // 1.0000 as shown.
    QTest::newRow("row without hint") << "txtsetValue(0)" << R::EditableText << "电压值" << "" << "1.0000"
                                      << "lblsetValue(3)";
    QTest::newRow("light scale")
        << "txtsetValue(9)" << R::EditableText << "光照量程缩放" << "值范围为：0.2000-6.0000，默认为1" << "1"
        << "lblsetValue(9)";
    QTest::newRow("read all") << "cmdReadRef" << R::Button << "批量读参数" << "" << "" << "";
}

// Finds the control by object name, then compares role, name, description and visibility. For
// labels and editable boxes it compares the text too, and last it compares which QLabel the
// control is tied to.
void AccessibilityTest::controlsAreReadAsTheyAreSeen()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, text);
    QFETCH(QString, label);
    ShownWindow f;
    QVERIFY(f.active());
    QWidget* widget = f.window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* read = accessibleOf(widget);
    QVERIFY(read);
    QCOMPARE(widget->objectName(), control);
    QCOMPARE(read->role(), role);
    QCOMPARE(read->text(QAccessible::Name), name);
    QCOMPARE(read->text(QAccessible::Description), description);
    // Every row is a control the operator can see, so none of them may report the invisible state.
    QVERIFY(!read->state().invisible);
    if (auto* shown = qobject_cast<QLabel*>(widget))
        QCOMPARE(shown->text(), text);
    // Editable boxes expose their value only through the text interface; reading characters 0 up
    // to characterCount gives the whole value, for example "1000" for the polling period.
    if (role == QAccessible::EditableText) {
        QVERIFY(read->textInterface());
        QCOMPARE(read->textInterface()->text(0, read->textInterface()->characterCount()), text);
    }

    // The group a control sits in labels it too; the label of its row is a QLabel.
    QStringList labels;
    // Label relations can also come from the surrounding group box, so only relations whose object
    // is a QLabel are kept; that leaves at most the one row label expected.
    for (const auto& [labelling, relation] : read->relations(QAccessible::Label)) {
        if (qobject_cast<QLabel*>(labelling->object()))
            labels << labelling->object()->objectName();
    }
    QCOMPARE(labels, label.isEmpty() ? QStringList{} : QStringList{label});
}

// The rows the operator cannot reach are not read either.
void AccessibilityTest::hiddenRowsAreNotRead()
{
    ShownWindow f;
    QVERIFY(f.active());
    // A visible parameter box is checked first, so the hidden ones below are known to be told
    // apart and not simply all reported as invisible.
    QVERIFY(!accessibleOf(f.c().txtsetValue[3])->state().invisible);
    // These stand for the hidden parameter rows: boxes of rows 1 and 2, a read button of row 2,
    // one of their hint labels and the missing write button of row 0.
    for (const char* hidden : {"txtsetValue(1)", "cmdREADS(2)", "Label2(3)", "cmdSet(0)"})
        QVERIFY2(accessibleOf(f.window->findChild<QWidget*>(hidden))->state().invisible, hidden);
}

// Nothing is set over the counters' texts, so what they count is what is read.
void AccessibilityTest::countersAreReadByTheirValuesAfterAPoll()
{
    // The window is not shown here because only names and values are read, not visibility.
    WindowFixture f;
    // Starting polling restarts both counters at 1. Each tick then adds one to the send counter
    // and each reply adds one to the event counter: 1, then 2, then 3 after two tick and reply
    // pairs.
    click(f.c().cmdOneM);
    f.window->Timer2_Timer();
    f.port.receive(blockReply({2534, 4512, 100, 101, 250, 3599}));
    f.window->Timer2_Timer();
    f.port.receive(blockReply({2534, 4512, 100, 101, 250, 3599}));

    QCOMPARE(accessibleOf(f.c().lblCounter)->text(QAccessible::Name), QStringLiteral("3"));
    QCOMPARE(accessibleOf(f.c().lblErrCounter)->text(QAccessible::Name), QStringLiteral("3"));
    QAccessibleInterface* temperature = accessibleOf(f.c().txtValue[0]);
    // The reply word 2534 for temperature is shown as 25.34, and the screen reader gets that same
    // text as the box's value while its name stays the quantity.
    QCOMPARE(temperature->text(QAccessible::Value), QStringLiteral("25.34"));
    QCOMPARE(temperature->text(QAccessible::Name), QStringLiteral("温度"));
}

// Of the three stacked lamps, only the one in front is read, and it names the state.
void AccessibilityTest::lampReadFollowsTheLampInFront()
{
    ShownWindow f;
    QVERIFY(f.active());
    // Collects the names of whichever lamps are not invisible. Exactly one entry each time shows
    // that the lamps in back are hidden to assistive tools and not only covered.
    const auto lampsRead = [&] {
        QStringList read;
        for (QLabel* lamp : {f.c().imgNotConnected, f.c().ImgYellow, f.c().imgConnected}) {
            if (!accessibleOf(lamp)->state().invisible)
                read << accessibleOf(lamp)->text(QAccessible::Name);
        }
        return read;
    };
    QCOMPARE(lampsRead(), QStringList{"运行状态：红"});
    // A single query sends and waits, which brings the yellow lamp to the front; the reply that
    // follows brings green.
    click(f.c().comDoOnce);
    QCOMPARE(lampsRead(), QStringList{"运行状态：黄"});
    f.port.receive(blockReply({2534, 4512, 100, 101, 250, 3599}));
    QCOMPARE(lampsRead(), QStringList{"运行状态：绿"});
    // With the port closed, a query fails and the red lamp comes back to the front, and it is read
    // again.
    f.port.setPortOpen(false);
    click(f.c().comDoOnce);
    QCOMPARE(lampsRead(), QStringList{"运行状态：红"});
}

// Tab walks the left column top to bottom, then the parameters group by
// group, and comes round again.
void AccessibilityTest::tabFollowsTheReadingOrder()
{
    // The left column in visual order: the four request boxes, then the port and speed lists and
    // the save button.
    QStringList expected{"txtStationID", "txtFunID", "txtStartID", "txtDataLength", "Combo1", "Combo2", "cmdCom"};
    for (int k = 0; k < 6; ++k)
        expected << QStringLiteral("txtValue(%1)").arg(k);
    expected << "txtSetID(0)" << "txtSetID(1)" << "cmdReadAdd" << "cmdChangeID" << "txtTimerSet" << "comDoOnce"
             << "cmdOneM" << "cmdStopOnce" << "txtCommand" << "txtState";
    // Parameter 0 has no write button; parameters 1 and 2 are hidden.
    expected << "txtsetValue(0)" << "cmdREADS(0)";
    // Parameters 3 to 15 each add their box, read button and write button, in that order.
    for (int i = 3; i < 16; ++i)
        expected << QStringLiteral("txtsetValue(%1)").arg(i) << QStringLiteral("cmdREADS(%1)").arg(i)
                 << QStringLiteral("cmdSet(%1)").arg(i);
    // The list ends on txtStationID again, so the last Tab is checked to wrap round to the first
    // box.
    expected << "cmdReadRef" << "txtStationID";

    ShownWindow f;
    QVERIFY(f.active());
    f.c().txtStationID->setFocus();
    QStringList visited{controlName(QApplication::focusWidget())};
    // Presses Tab until as many controls were visited as expected, starting from the focused first
    // box, so a stuck or skipped control shows up as a mismatch in the final comparison.
    while (visited.size() < expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << controlName(QApplication::focusWidget());
    }
    QCOMPARE(visited, expected);
}

// Enter in a text box clicks no button and sends nothing: no button is a
// default button, and no box acts on Enter.
void AccessibilityTest::enterInABoxClicksNothing()
{
    ShownWindow f;
    QVERIFY(f.active());

    // Each button gets a clicked spy before any key is pressed, and any button is also checked not
    // to be default or auto-default. Either of those lets Enter in a box click it.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> clicks;
    for (QPushButton* button : f.window->findChildren<QPushButton*>()) {
        QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
        clicks.emplace_back(button->objectName(), std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
    }
    QList<QWidget*> boxes;
    // Named, visible line edits only: the edit fields inside the drop-downs have no object name,
    // and hidden parameter rows are left out.
    for (QLineEdit* box : f.window->findChildren<QLineEdit*>()) {
        if (!box->objectName().isEmpty() && box->isVisible())
            boxes << box;
    }
    // The receive box is added by hand to what the line-edit search returned.
    boxes << f.c().txtState;
    // 8 request and left-column boxes, 6 measured values, 14 parameter boxes (row 0 and rows 3 to
    // 15) and the receive box make 29.
    QCOMPARE(boxes.size(), 8 + 6 + 14 + 1);

    for (QWidget* box : boxes) {
        box->setFocus();
        // Return and the keypad Enter are both tried, since a widget can handle them separately.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        // Focus stays in the box, which shows that Enter did not move it on to another control.
        QCOMPARE(QApplication::focusWidget(), box);
    }
    for (const auto& [button, spy] : clicks)
        QVERIFY2(spy->isEmpty(), qPrintable(button));
    // Besides no click, nothing may reach the port, no message box may open and polling must not
    // start.
    QVERIFY(f.port.written.isEmpty());
    QVERIFY(f.boxes.shown.isEmpty());
    QVERIFY(!f.window->timer2().isActive());
}

// Enter in a drop-down's field does nothing to a typed text: only an entry
// picked from the list counts, so no port is opened and no speed chosen.
void AccessibilityTest::enterInADropDownIgnoresTypedText()
{
    ShownWindow f;
    QVERIFY(f.active());
    // The fixture opens the first port at start-up; that single open is the baseline that any
    // reopen would add to.
    QCOMPARE(f.port.openedWith, QStringList{"COM4:9600,N,8,1"});
    f.c().Combo1->setFocus();
    // Typing into the editable field without picking an entry must not open a port, even after
    // Return.
    f.c().Combo1->setEditText("COM2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.port.openedWith, QStringList{"COM4:9600,N,8,1"});

    f.c().Combo2->setFocus();
    f.c().Combo2->setEditText("4800");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The speed list keeps its picked index, so the typed 4800 was not taken as a choice.
    QCOMPARE(f.c().Combo2->currentIndex(), 1);
    QCOMPARE(f.port.openedWith.size(), 1);
    QVERIFY(f.port.written.isEmpty());
    QVERIFY(f.boxes.shown.isEmpty());
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
