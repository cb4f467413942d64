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
    Lamp,          // status lamp: a picture stretched to the control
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

// One row of the window's layout: what a control is, where it sits, what it
// shows when the window is created and what assistive tools read for it.
// Rows are ordered parents first; among siblings a later row lies above an
// earlier one. The rows follow the window's reading order (the left column
// top to bottom, then the parameter groups), which is also the Tab order.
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

    // An empty name leaves the control's own text to be read: a button's
    // caption, a label's text, and so a counter's or a unit's current value.
    // An empty description leaves the tooltip.
    QString accessibleName = {};
    QString accessibleDescription = {};
    QString labelledBy = {};  // the label read as this box's name
};

// A row read by a name (and description) other than its own text.
LayoutRow readAs(LayoutRow row, QString name, QString description = {});
// A box named by the label in front of it: read by the label's words, and
// tied to it as its buddy.
LayoutRow labelledBy(LayoutRow row, QString label, QString description = {});

// A caption as a person reads it: letters spaced out for the eye close up
// ("温     度" is "温度"), other runs of blanks become one, and a trailing
// colon is left to the eye.
QString spokenCaption(const QString& caption);

// The window's controls as the window is first built, with their words in
// the window's language of the moment (windowLanguage()).
const std::vector<LayoutRow>& mainWindowLayout();

// Parts of the layout, kept beside the tables they expand.
std::vector<LayoutRow> measurementRows();
std::vector<LayoutRow> parameterRows();

QString arrayMemberName(const char* arrayName, int index);
