#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

// What a control is.
enum class ControlKind {
    Group,         // framed box with its caption in the top border
    Label,
    TextBox,
    MultiLineBox,  // wrapping, with a vertical scroll bar
    Button,
    DropDown,      // editable, fixed entries
    Image,         // picture stretched to the control
    Panel,
    Line,          // horizontal, in the window-text colour
};

// Fonts, colours and fills that differ from a kind's plain appearance.
enum class ControlLook {
    Plain,
    ButtonFace,     // groups painted in the button-face colour
    Bordered,       // panel with a single border
    ValueBox,       // large measurement figures
    QueryButton,    // the three measurement-query buttons
    QuantityName,   // transparent, black, titling face
    QuantityUnit,   // transparent, red, titling face
    QuantityUnitArial,
    Hint,           // blue range and default text under a parameter row
};

enum class Align { Left, Centre };
enum class Visibility { Shown, Hidden };

inline const QString kWindowName = QStringLiteral("frmMain");

// One row of the window's layout: what a control is, where it sits and what
// it shows when the window is created. Rows are ordered parents first; among
// siblings a later row lies above an earlier one.
struct LayoutRow {
    QString name;
    ControlKind kind;
    QString parent;  // kWindowName for controls placed in the window itself
    QRect twips;     // left, top, width, height inside the parent
    QString text;    // caption or default text
    ControlLook look = ControlLook::Plain;
    Align align = Align::Left;
    Visibility visibility = Visibility::Shown;
    QString toolTip = {};
    QStringList entries = {};         // drop-down entries
    QPixmap (*picture)() = nullptr;  // image contents
};

// The window's controls as the window is first built.
const std::vector<LayoutRow>& mainWindowLayout();

// Parts of the layout, kept beside the tables they expand.
std::vector<LayoutRow> measurementRows();
std::vector<LayoutRow> parameterRows();

QString arrayMemberName(const char* arrayName, int index);
