#pragma once

#include <QComboBox>

// An editable drop-down list of fixed entries in which only a pick counts.
// The operator may type, but typed text is only text: Enter, leaving the
// field and completion select no entry and raise no `activated`. A pick
// raises it: an entry taken from the open list with the mouse or the
// keyboard, or the arrow keys and the wheel while the list has the keyboard
// focus. A wheel over the list without the focus changes nothing.
// Shift+F10 and the menu key ask for the context menu, as a right click does.
class DropDown final : public QComboBox {
    Q_OBJECT
public:
    explicit DropDown(QWidget* parent = nullptr);

    void showPopup() override;

signals:
    // Just before the list opens: the moment to bring its entries up to date.
    void popupAboutToShow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
