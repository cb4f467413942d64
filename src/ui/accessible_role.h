#pragma once

#include <QAccessible>

class QWidget;

// Gives a widget the role a person needs to hear where Qt's own would
// mislead: Qt reads a plain frame as a window frame and a plain top-level
// widget as filler. Such a widget is read by its own accessible name only,
// not by the caption of the group around it.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
