/*
 * Builds the main window with the application's caption before each test and checks it against the
 * layout table and fixed expectations: each table row builds exactly one widget under its named
 * parent, chosen controls land on exact pixel rectangles, operable controls do not overlap, only a
 * fixed set of rows is hidden, range hints and baud entries agree with the register map and the
 * sensor's baud list, and initial texts, fonts, colours, tool tips and window flags match.
 * control() finds widgets by the same object names the table rows carry. init and cleanup rebuild
 * the window per test, so a test that changes a control, such as setting port tool tips, leaves
 * nothing behind.
 */
#include "app/app_identity.h"
#include "device/device_bounds.h"
#include "protocol/register_map.h"
#include "ui/layout_table.h"
#include "ui/main_window_controls.h"
#include "ui/port_list.h"
#include "ui/twips.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>

class TestMainWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyControlSitsInsideItsParent();
    void pixelRectangles_data();
    void pixelRectangles();
    void interactiveControlsDoNotOverlap();
    void onlyTheUnreachableRowsAreHidden();
    void hintsAndBaudsAgreeWithTheDevice();
    void designTexts_data();
    void designTexts();
    void dropDownsOfferFixedEntriesWithNoneSelected();
    void monitorReceiveBoxWrapsAndScrolls();
    void fontsUseInstalledFaces_data();
    void fontsUseInstalledFaces();
    void labelColours_data();
    void labelColours();
    void toolTips_data();
    void toolTips();
    void portEntriesNameTheirDevices();
    void windowFrame();

private:
    // Searches the whole widget tree by object name and gives nullptr when nothing matches, which
    // is why names must be unique across the window.
    QWidget* control(const QString& name) const;

    std::unique_ptr<QWidget> m_window;
    MainWindowControls m_controls;
};

void TestMainWindowLayout::init()
{
    m_window = std::make_unique<QWidget>();
    m_controls = buildMainWindow(m_window.get(), mainWindowCaption());
}

void TestMainWindowLayout::cleanup()
{
    m_window.reset();
}

QWidget* TestMainWindowLayout::control(const QString& name) const
{
    return m_window->findChild<QWidget*>(name);
}

// Every row of the layout is built once, under its parent, and a shown
// control neither is empty nor reaches outside its parent.
void TestMainWindowLayout::everyControlSitsInsideItsParent()
{
    // Collects names already seen so a row repeated in the table fails.
    QSet<QString> names;
    for (const LayoutRow& row : mainWindowLayout()) {
        const char* name = qPrintable(row.name);
        QVERIFY2(!names.contains(row.name), name);
        names.insert(row.name);

        // findChildren searches recursively, so a second widget with the same object name anywhere
        // in the window fails the count.
        const QList<QWidget*> found = m_window->findChildren<QWidget*>(row.name);
        QVERIFY2(found.size() == 1, name);
        QWidget* widget = found.first();
        // The code name is for tests and tools; a person never hears it.
        QVERIFY2(widget->accessibleName() != row.name, name);
        const QWidget* parent = widget->parentWidget();
        // Direct children of the window are matched against kWindowName instead of the window's
        // object name.
        QVERIFY2(parent == m_window.get() ? row.parent == kWindowName
                                          : parent->objectName() == row.parent,
                 name);
        // Hidden rows skip the size and containment checks, since one may lie outside its group,
        // as the txtsetValue(1) rectangle row shows.
        if (widget->isHidden())
            continue;
        QVERIFY2(!widget->geometry().isEmpty(), name);
        // Geometry is in parent coordinates and rect() starts at the origin, so the child must fit
        // within the parent's width and height.
        QVERIFY2(parent->rect().contains(widget->geometry()), name);
    }
}

void TestMainWindowLayout::pixelRectangles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    // A height of 737 equals the window's client height checked in windowFrame.
    QTest::newRow("Frame3, the full client height") << "Frame3" << QRect(432, 0, 297, 737);
    // 648 + 89 = 737, so the frame's bottom edge meets the client bottom.
    QTest::newRow("Frame1 ends at the client bottom") << "Frame1" << QRect(8, 648, 417, 89);
    QTest::newRow("squeezed red lamp") << "imgNotConnected" << QRect(24, 0, 15, 16);
    QTest::newRow("yellow lamp") << "ImgYellow" << QRect(24, 0, 16, 16);
    QTest::newRow("first value box") << "txtValue(0)" << QRect(144, 8, 169, 37);
    QTest::newRow("wide pressure name") << "lblDanWei(2)" << QRect(32, 152, 113, 33);
    QTest::newRow("parameter 15 write button") << "cmdSet(15)" << QRect(224, 128, 40, 20);
    QTest::newRow("hidden row lies outside its group")
        << "txtsetValue(1)" << QRect(336, 269, 65, 18);
    QTest::newRow("line in the status box") << "Line1" << QRect(16, 64, 41, 1);
}

void TestMainWindowLayout::pixelRectangles()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QWidget* widget = control(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), pixels);
}

// Labels may lie under boxes, but fields and buttons must stay reachable:
// neighbours may share at most a one-pixel sliver, as the address buttons do.
void TestMainWindowLayout::interactiveControlsDoNotOverlap()
{
    QList<QWidget*> interactive;
    for (const LayoutRow& row : mainWindowLayout()) {
        QWidget* widget = control(row.name);
        const bool operable = qobject_cast<QLineEdit*>(widget) || qobject_cast<QPushButton*>(widget)
                              || qobject_cast<QComboBox*>(widget)
                              || qobject_cast<QPlainTextEdit*>(widget);
        if (operable && !widget->isHidden())
            interactive << widget;
    }
    // Guards against an empty list passing the overlap loop vacuously if the lookups found
    // nothing.
    QVERIFY(interactive.size() > 60);
    for (QWidget* a : interactive) {
        for (QWidget* b : interactive) {
            // Only siblings are compared, since geometries of widgets under different parents are
            // in different coordinates.
            if (a == b || a->parentWidget() != b->parentWidget())
                continue;
            const QRect shared = a->geometry().intersected(b->geometry());
            // Example: QRect(0, 0, 41, 20) and QRect(40, 0, 40, 20) share a 1×20 column and pass;
            // a 2×20 overlap fails.
            QVERIFY2(shared.width() <= 1 || shared.height() <= 1,
                     qPrintable(a->objectName() + " / " + b->objectName()));
        }
    }
}

void TestMainWindowLayout::onlyTheUnreachableRowsAreHidden()
{
    // Eleven rows, including parameter 0's write button.
    const QSet<QString> expected = {
        "lblsetValue(0)", "txtsetValue(1)", "cmdREADS(1)", "cmdSet(1)",   "Label2(1)",
        "lblsetValue(1)", "txtsetValue(2)", "cmdREADS(2)", "cmdSet(2)",   "Label2(3)",
        "cmdSet(0)",
    };
    QSet<QString> hidden;
    for (const LayoutRow& row : mainWindowLayout()) {
        // Dereferences without a null check, relying on every row having a widget as
        // everyControlSitsInsideItsParent checks.
        if (control(row.name)->isHidden())
            hidden.insert(row.name);
    }
    QCOMPARE(hidden, expected);
    // Parameter 0 keeps its read button while its write button is in the hidden set.
    QVERIFY(!m_controls.cmdREADS[0]->isHidden());

    // Every parameter but the read-only one has its range hint, hidden rows too.
    for (const LayoutRow& row : mainWindowLayout()) {
        if (row.name.startsWith(QLatin1String("txtsetValue(")))
            QCOMPARE(row.accessibleDescription.isEmpty(), row.name == QLatin1String("txtsetValue(0)"));
    }
}

// The hints beside the fields say what the register map recommends, and the
// baud list offers the sensor's baud rates.
void TestMainWindowLayout::hintsAndBaudsAgreeWithTheDevice()
{
    int hinted = 0;
    for (const LayoutRow& row : mainWindowLayout()) {
        if (!row.name.startsWith(QLatin1String("txtsetValue(")))
            continue;
        // "txtsetValue(" is 12 characters, so for "txtsetValue(15)" mid(12) gives "15)" and
        // chopped(1) gives "15".
        const int index = row.name.mid(12).chopped(1).toInt();
        const RegisterEntry* entry = parameterEntry(index);
        // A row carries a hint exactly when the register map recommends a range for that
        // parameter.
        QCOMPARE(entry->recommended.has_value(), !row.accessibleDescription.isEmpty());
        if (!entry->recommended)
            continue;
        const Recommendation& recommended = *entry->recommended;
        // With decimals the range uses fixed places, e.g. two decimals and -5 to 5 give
        // "值范围为：-5.00-5.00"; without decimals the short form gives, e.g., "值-2000-2000".
        QString said = entry->decimals() > 0 ? QStringLiteral("值范围为：%1-%2")
                                                   .arg(recommended.lowest, 0, 'f', entry->decimals())
                                                   .arg(recommended.highest, 0, 'f', entry->decimals())
                                             : QStringLiteral("值%1-%2").arg(recommended.lowest).arg(recommended.highest);
        // A factory value, when present, follows after a full-width comma, e.g. "，默认为0".
        if (recommended.factoryValue)
            said += QStringLiteral("，默认为%1").arg(*recommended.factoryValue);
        // startsWith lets the description go on past the range and default.
        QVERIFY2(row.accessibleDescription.startsWith(said), qPrintable(row.accessibleDescription + " / " + said));
        ++hinted;
    }
    // Every parameter but the read-only one must have been checked.
    QCOMPARE(hinted, kParameterCount - 1);

    QStringList bauds;
    // Combo2 must list kSensorBaudRates in the same order, each as decimal text.
    for (const int baud : kSensorBaudRates)
        bauds << QString::number(baud);
    QCOMPARE(m_controls.Combo2->count(), bauds.size());
    for (int i = 0; i < bauds.size(); ++i)
        QCOMPARE(m_controls.Combo2->itemText(i), bauds[i]);
}

void TestMainWindowLayout::designTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("device address") << "txtStationID" << "2";
    QTest::newRow("function code") << "txtFunID" << "3";
    QTest::newRow("start register") << "txtStartID" << "0";
    QTest::newRow("register count") << "txtDataLength" << "6";
    QTest::newRow("misspelt start label kept") << "Label8(1)" << "超始地址";
    QTest::newRow("address label, seven blanks") << "Label2(7)" << "将地址       改为";
    QTest::newRow("new address") << "txtSetID(1)" << "1";
    QTest::newRow("polling period") << "txtTimerSet" << "1000";
    QTest::newRow("first value") << "txtValue(0)" << "0";
    QTest::newRow("last value") << "txtValue(5)" << "0";
    QTest::newRow("temperature name") << "lblDanWei(1)" << "温     度";
    QTest::newRow("humidity unit") << "lblDanWei(10)" << "%Rh";
    QTest::newRow("wind speed unit") << "lblDanWei(0)" << "m/s";
    QTest::newRow("parameter 0") << "txtsetValue(0)" << "1.0000";
    QTest::newRow("hidden parameter 1") << "txtsetValue(1)" << "0.00";
    QTest::newRow("hidden parameter 2") << "txtsetValue(2)" << "0";
    QTest::newRow("parameter 15") << "txtsetValue(15)" << "1";
    QTest::newRow("pressure row label") << "lblsetValue(23)" << "气压偏移";
    QTest::newRow("light offset hint") << "Label2(9)" << "值-2000-2000，默认为0,倍率为10";
    QTest::newRow("read button") << "cmdREADS(12)" << "读出";
    QTest::newRow("write button") << "cmdSet(12)" << "设置";
    QTest::newRow("read all") << "cmdReadRef" << "批量读参数";
    QTest::newRow("event counter") << "lblErrCounter" << "0";
    QTest::newRow("send counter") << "lblCounter" << "0";
    QTest::newRow("send box empty") << "txtCommand" << "";
    QTest::newRow("receive box empty") << "txtState" << "";
    QTest::newRow("parameter group") << "Frame3" << "传感器校正参数";
    QTest::newRow("pressure group") << "Frame2" << "大气气压参数";
}

void TestMainWindowLayout::designTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QWidget* widget = control(name);
    QVERIFY(widget);
    // Reads the text each widget type shows: a group box's title, a text box's plain text; a
    // widget of any other type fails the row.
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(widget))
        shown = label->text();
    else if (auto* box = qobject_cast<QLineEdit*>(widget))
        shown = box->text();
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        shown = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        shown = group->title();
    else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(widget))
        shown = multiLine->toPlainText();
    else
        QFAIL("no text of its own");
    QCOMPARE(shown, text);
}

void TestMainWindowLayout::dropDownsOfferFixedEntriesWithNoneSelected()
{
    QStringList ports;
    for (int port = 1; port <= 16; ++port)
        ports << QStringLiteral("COM%1").arg(port);
    // Each entry pairs a drop-down with its expected items and the text it shows at start.
    const QList<std::tuple<QComboBox*, QStringList, QString>> lists = {
        {m_controls.Combo1, ports, "COM4"},
        {m_controls.Combo2, {"4800", "9600", "14400", "19200"}, "19200"},
    };
    for (const auto& [list, entries, text] : lists) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        QCOMPARE(shown, entries);
        // An editable combo box can show edit text, here "COM4" or "19200", while no item is
        // selected.
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->currentText(), text);
        QVERIFY(list->isEditable());
        // NoInsert keeps a typed value from being added to the fixed list.
        QCOMPARE(list->insertPolicy(), QComboBox::NoInsert);
    }
}

void TestMainWindowLayout::monitorReceiveBoxWrapsAndScrolls()
{
    QCOMPARE(m_controls.txtState->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(m_controls.txtState->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestMainWindowLayout::fontsUseInstalledFaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("showsChinese");
    QTest::newRow("value box") << "txtValue(3)" << 21.75 << 400 << true;
    QTest::newRow("query button") << "cmdStopOnce" << 14.25 << 700 << true;
    QTest::newRow("quantity name") << "lblDanWei(12)" << 18.0 << 300 << false;
    QTest::newRow("quantity unit") << "lblDanWei(8)" << 18.0 << 300 << false;
    QTest::newRow("wind speed unit") << "lblDanWei(0)" << 18.0 << 400 << false;
    QTest::newRow("default font") << "Label8(4)" << 9.0 << 400 << true;
}

void TestMainWindowLayout::fontsUseInstalledFaces()
{
    QFETCH(QString, name);
    QFETCH(qreal, points);
    QFETCH(int, weight);
    QFETCH(bool, showsChinese);
    const QFont font = control(name)->font();
    // The family must be one installed on this machine, not a name left for substitution.
    QVERIFY2(QFontDatabase::families().contains(font.family()), qPrintable(font.family()));
    QCOMPARE(font.pointSizeF(), points);
    // QFont weights are compared as numbers: 300 is light, 400 normal, 700 bold.
    QCOMPARE(int(font.weight()), weight);
    // Rows marked false skip this check; the others need a face that lists Simplified Chinese
    // among its writing systems.
    if (showsChinese)
        QVERIFY(QFontDatabase::writingSystems(font.family())
                    .contains(QFontDatabase::SimplifiedChinese));
}

void TestMainWindowLayout::labelColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("quantity name") << "lblDanWei(7)" << QColor(0, 0, 0) << false;
    QTest::newRow("quantity unit") << "lblDanWei(3)" << QColor(255, 0, 0) << false;
    QTest::newRow("Arial unit") << "lblDanWei(0)" << QColor(255, 0, 0) << false;
    QTest::newRow("hint") << "Label2(13)" << QColor(0, 0, 255) << true;
}

void TestMainWindowLayout::labelColours()
{
    QFETCH(QString, name);
    QFETCH(QColor, text);
    QFETCH(bool, opaque);
    QWidget* label = control(name);
    QCOMPARE(label->palette().color(QPalette::WindowText), text);
    // autoFillBackground true makes the hint label paint its own background; the other labels let
    // the parent show through.
    QCOMPARE(label->autoFillBackground(), opaque);
}

void TestMainWindowLayout::toolTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("red lamp") << "imgNotConnected" << "数据采集通讯状态指示";
    QTest::newRow("yellow lamp") << "ImgYellow" << "数据采集通讯状态指示";
    QTest::newRow("green lamp") << "imgConnected" << "数据采集通讯状态指示";
    QTest::newRow("event counter") << "lblErrCounter" << "误码率";
    QTest::newRow("send counter") << "lblCounter" << "测试统计";
}

void TestMainWindowLayout::toolTips()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    QCOMPARE(control(name)->toolTip(), tip);
}

void TestMainWindowLayout::portEntriesNameTheirDevices()
{
    // The lambda receives a one-based port number, so COM1 at index 0 maps to /dev/ttyS0 and COM16
    // at index 15 to /dev/ttyS15.
    setPortListTooltips(m_controls.Combo1,
                        [](int port) { return QStringLiteral("/dev/ttyS%1").arg(port - 1); });
    QCOMPARE(m_controls.Combo1->itemData(0, Qt::ToolTipRole).toString(), "/dev/ttyS0");
    QCOMPARE(m_controls.Combo1->itemData(15, Qt::ToolTipRole).toString(), "/dev/ttyS15");
}

void TestMainWindowLayout::windowFrame()
{
    // 735 × 737 holds Frame3's right edge at 432 + 297 = 729 and its full 737 height.
    QCOMPARE(m_window->size(), QSize(735, 737));
    QCOMPARE(m_window->windowTitle(), mainWindowCaption());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Differing minimum and maximum sizes mean the window's size is not fixed.
    QVERIFY(m_window->minimumSize() != m_window->maximumSize());
}

QTEST_MAIN(TestMainWindowLayout)
#include "tst_main_window_layout.moc"
