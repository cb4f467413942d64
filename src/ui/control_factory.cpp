#include "ui/control_factory.h"

#include "ui/accessible_role.h"
#include "ui/drop_down.h"
#include "ui/font_faces.h"
#include "ui/lamps.h"
#include "ui/layout_table.h"
#include "ui/remembered_looks_style.h"
#include "ui/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>

namespace {

QRect pixelsOf(const QRect& twips)
{
    return {twipsToPixels(twips.left()), twipsToPixels(twips.top()), twipsToPixels(twips.width()),
            twipsToPixels(twips.height())};
}

void paintBackground(QWidget* widget, QPalette::ColorRole role)
{
    widget->setBackgroundRole(role);
    widget->setAutoFillBackground(true);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// In the window's face, Latin letters, digits and Chinese come out the same
// with text shaping or without (the same glyphs, the same advances), and
// skipping it makes laying out a text several times cheaper: the counters
// and the receive box change theirs every poll. Only the strategy is set,
// so face and size still come from the window.
void skipTextShaping(QWidget* widget)
{
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    widget->setFont(font);
}

// The layout puts each group's first row just under the caption, which only
// fits when the caption is set into the top border. The plain Windows style
// draws groups that way; Fusion would put the caption above the border.
QStyle* captionInBorderStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(QCoreApplication::instance());
    }
    return style;
}

// The application's own style, drawing each look of a scroll bar once.
QStyle* rememberedLooksStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new RememberedLooksStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

QWidget* createGroup(const LayoutRow& row, QWidget* parent)
{
    auto* group = new QGroupBox(row.text, parent);
    group->setStyle(captionInBorderStyle());
    // Qt reads an unnamed group inside another group by the outer caption.
    group->setAccessibleName(row.text);
    paintBackground(group, row.look == ControlLook::ButtonFace ? QPalette::Button
                                                                 : QPalette::Window);
    return group;
}

// Labels show their text from the top, as the layout was drawn.
QWidget* createLabel(const LayoutRow& row, QWidget* parent)
{
    auto* label = new QLabel(row.text, parent);
    const Qt::Alignment across = row.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
    label->setAlignment(across | Qt::AlignTop);
    switch (row.look) {
    case ControlLook::QuantityName:
        label->setFont(designFont(QStringLiteral("Perpetua Titling MT"), 18, 300));
        setTextColour(label, QColor(0, 0, 0));
        break;
    case ControlLook::QuantityUnit:
        label->setFont(designFont(QStringLiteral("Perpetua Titling MT"), 18, 300));
        setTextColour(label, QColor(255, 0, 0));
        break;
    case ControlLook::QuantityUnitArial:
        label->setFont(designFont(QStringLiteral("Arial"), 18, 400));
        setTextColour(label, QColor(255, 0, 0));
        break;
    case ControlLook::Hint:
        setTextColour(label, QColor(0, 0, 255));
        paintBackground(label, QPalette::Window);
        skipTextShaping(label);
        break;
    default:
        paintBackground(label, QPalette::Window);
        skipTextShaping(label);
        break;
    }
    return label;
}

QWidget* createTextBox(const LayoutRow& row, QWidget* parent)
{
    // Given its text once it has its parent's font: a text given to the
    // constructor is first shaped in the application's font, which copies
    // that face's layout tables (0.6 MB for the CJK face of a Chinese
    // locale) for a text the window never shows in it.
    auto* box = new QLineEdit(parent);
    box->setText(row.text);
    if (row.align == Align::Centre)
        box->setAlignment(Qt::AlignCenter);
    if (row.look == ControlLook::ValueBox)
        box->setFont(designFont(QStringLiteral("宋体"), 21.75, 400, TextShaping::Keep));
    return box;
}

QWidget* createMultiLineBox(const LayoutRow& row, QWidget* parent)
{
    auto* box = new QPlainTextEdit(row.text, parent);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the box, as it leaves every other field, rather than being typed.
    box->setTabChangesFocus(true);
    // The bar paints every pixel of itself. Saying so (after its style is
    // set, which clears it) spares the group, the frame and the window under
    // it a repaint whenever its range changes, which a reply that wraps does
    // twice a poll.
    QScrollBar* bar = box->verticalScrollBar();
    bar->setStyle(rememberedLooksStyle());
    bar->setAttribute(Qt::WA_OpaquePaintEvent);
    skipTextShaping(box);
    return box;
}

QWidget* createButton(const LayoutRow& row, QWidget* parent)
{
    auto* button = new QPushButton(row.text, parent);
    if (row.look == ControlLook::QueryButton)
        button->setFont(designFont(QStringLiteral("宋体"), 14.25, 700));
    return button;
}

// The entries are fixed, and only a pick counts: what the operator types is
// never added to them and selects none. Nothing is selected at first; the
// field shows the design text.
QWidget* createDropDown(const LayoutRow& row, QWidget* parent)
{
    auto* list = new DropDown(parent);
    list->addItems(row.entries);
    list->setCurrentIndex(-1);
    list->setEditText(row.text);
    return list;
}

QWidget* createLamp(const LayoutRow& row, QWidget* parent)
{
    auto* image = new StatusLamp(parent);
    if (row.picture)
        image->setPixmap(row.picture());
    image->setScaledContents(true);
    // Painting its own background (the panel's colour, so transparent corners
    // look the same) spares the lamps stacked behind a repaint when one of
    // them comes to the front.
    image->setAutoFillBackground(true);
    return image;
}

QWidget* createPanel(const LayoutRow& row, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    if (row.look == ControlLook::Bordered) {
        panel->setFrameStyle(QFrame::Box | QFrame::Plain);
        panel->setLineWidth(1);
    }
    paintBackground(panel, QPalette::Window);
    setAccessibleRole(panel, QAccessible::Pane);
    return panel;
}

// The line fills its own background in its parent's colour, which looks the
// same and spares the parent a repaint whenever a control under the line
// (a counter, in the status group) repaints.
QWidget* createLine(const LayoutRow&, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine | QFrame::Plain);
    line->setLineWidth(1);
    paintBackground(line, parent->backgroundRole());
    setAccessibleRole(line, QAccessible::Separator);
    return line;
}

QWidget* createWidget(const LayoutRow& row, QWidget* parent)
{
    switch (row.kind) {
    case ControlKind::Group: return createGroup(row, parent);
    case ControlKind::Label: return createLabel(row, parent);
    case ControlKind::TextBox: return createTextBox(row, parent);
    case ControlKind::MultiLineBox: return createMultiLineBox(row, parent);
    case ControlKind::Button: return createButton(row, parent);
    case ControlKind::DropDown: return createDropDown(row, parent);
    case ControlKind::Lamp: return createLamp(row, parent);
    case ControlKind::Panel: return createPanel(row, parent);
    case ControlKind::Line: return createLine(row, parent);
    }
    return nullptr;
}

} // namespace

QWidget* createControl(const LayoutRow& row, QWidget* parent)
{
    QWidget* widget = createWidget(row, parent);
    widget->setObjectName(row.name);
    if (!row.accessibleName.isEmpty())
        widget->setAccessibleName(row.accessibleName);
    if (!row.accessibleDescription.isEmpty())
        widget->setAccessibleDescription(row.accessibleDescription);
    // Nothing in the window moves or grows. A fixed size also keeps a label
    // whose text changes from asking its parent for a layout pass each time.
    widget->setGeometry(pixelsOf(row.twips));
    widget->setFixedSize(widget->size());
    if (!row.toolTip.isEmpty())
        widget->setToolTip(row.toolTip);
    if (row.visibility == Visibility::Hidden)
        widget->hide();
    return widget;
}
