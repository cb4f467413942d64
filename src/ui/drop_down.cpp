#include "ui/drop_down.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>

DropDown::DropDown(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // No completion: a typed prefix would fill in, and then count as, an entry.
    setCompleter(nullptr);
    // Not WheelFocus: a wheel passing over the list must not give it the focus.
    setFocusPolicy(Qt::StrongFocus);
}

void DropDown::showPopup()
{
    emit popupAboutToShow();
    QComboBox::showPopup();
}

void DropDown::keyPressEvent(QKeyEvent* event)
{
    // The combo box takes typed text matching an entry as a pick when Enter
    // is pressed; here Enter does nothing while the list is closed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (shiftF10 || event->key() == Qt::Key_Menu) {
        const QPoint at = rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
        QApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DropDown::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field ends the text's editing, which the combo box would
    // take as a pick of an entry with that text.
    const QSignalBlocker quiet(lineEdit());
    QComboBox::focusOutEvent(event);
}

void DropDown::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
