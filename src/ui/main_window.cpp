#include "ui/main_window_controls.h"

#include "ui/accessible_role.h"
#include "ui/control_factory.h"
#include "ui/font_faces.h"
#include "ui/layout_table.h"
#include "ui/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kClientWidthTwips = 11025;
constexpr int kClientHeightTwips = 11055;

using ControlsByName = QHash<QString, QWidget*>;

template <typename Control>
Control* find(const ControlsByName& built, const QString& name)
{
    auto* control = qobject_cast<Control*>(built.value(name));
    Q_ASSERT_X(control, "buildMainWindow", qPrintable(name));
    return control;
}

template <typename Control, std::size_t Count>
void findArray(const ControlsByName& built, const char* arrayName,
               std::array<Control*, Count>& members)
{
    for (std::size_t i = 0; i < Count; ++i)
        members[i] = find<Control>(built, arrayMemberName(arrayName, int(i)));
}

MainWindowControls gather(const ControlsByName& built)
{
    MainWindowControls c;
    c.PictureShow = find<QFrame>(built, QStringLiteral("PictureShow"));
    c.Picture2 = find<QWidget>(built, QStringLiteral("Picture2"));
    c.txtStationID = find<QLineEdit>(built, QStringLiteral("txtStationID"));
    c.txtFunID = find<QLineEdit>(built, QStringLiteral("txtFunID"));
    c.txtStartID = find<QLineEdit>(built, QStringLiteral("txtStartID"));
    c.txtDataLength = find<QLineEdit>(built, QStringLiteral("txtDataLength"));
    c.Combo1 = find<DropDown>(built, QStringLiteral("Combo1"));
    c.Combo2 = find<DropDown>(built, QStringLiteral("Combo2"));
    c.cmdCom = find<QPushButton>(built, QStringLiteral("cmdCom"));
    c.imgNotConnected = find<QLabel>(built, QStringLiteral("imgNotConnected"));
    c.ImgYellow = find<QLabel>(built, QStringLiteral("ImgYellow"));
    c.imgConnected = find<QLabel>(built, QStringLiteral("imgConnected"));
    c.lblErrCounter = find<QLabel>(built, QStringLiteral("lblErrCounter"));
    c.lblCounter = find<QLabel>(built, QStringLiteral("lblCounter"));
    findArray(built, "txtValue", c.txtValue);
    findArray(built, "txtSetID", c.txtSetID);
    c.cmdReadAdd = find<QPushButton>(built, QStringLiteral("cmdReadAdd"));
    c.cmdChangeID = find<QPushButton>(built, QStringLiteral("cmdChangeID"));
    c.txtTimerSet = find<QLineEdit>(built, QStringLiteral("txtTimerSet"));
    c.comDoOnce = find<QPushButton>(built, QStringLiteral("comDoOnce"));
    c.cmdOneM = find<QPushButton>(built, QStringLiteral("cmdOneM"));
    c.cmdStopOnce = find<QPushButton>(built, QStringLiteral("cmdStopOnce"));
    c.txtCommand = find<QLineEdit>(built, QStringLiteral("txtCommand"));
    c.txtState = find<QPlainTextEdit>(built, QStringLiteral("txtState"));
    findArray(built, "txtsetValue", c.txtsetValue);
    findArray(built, "cmdREADS", c.cmdREADS);
    findArray(built, "cmdSet", c.cmdSet);
    c.cmdReadRef = find<QPushButton>(built, QStringLiteral("cmdReadRef"));
    return c;
}

// The window may be resized, but nothing in it moves or grows, so it offers
// no maximize button.
void setUpWindow(QWidget* window, const QString& caption)
{
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(caption);
    setAccessibleRole(window, QAccessible::Window);
    window->setFont(windowDefaultFont());
    window->setBackgroundRole(QPalette::Window);
    window->setAutoFillBackground(true);
    window->resize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));
}

} // namespace

MainWindowControls buildMainWindow(QWidget* window, const QString& caption)
{
    setUpWindow(window, caption);
    ControlsByName built{{kWindowName, window}};
    for (const LayoutRow& row : mainWindowLayout()) {
        Q_ASSERT_X(built.contains(row.parent), "buildMainWindow", qPrintable(row.name));
        built.insert(row.name, createControl(row, built.value(row.parent)));
    }
    // A label that names a box is its buddy, which assistive tools report as
    // the box's label.
    for (const LayoutRow& row : mainWindowLayout()) {
        if (!row.labelledBy.isEmpty())
            find<QLabel>(built, row.labelledBy)->setBuddy(built.value(row.name));
    }
    return gather(built);
}
