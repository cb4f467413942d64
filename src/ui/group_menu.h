#pragma once

#include <QList>
#include <QString>

class QAction;
class QWidget;

// Offers `action` in the context menu of a group of the window, by a right
// click or the menu key: on the group itself and its labels, and after the
// edit commands of each text box in it, where the keyboard's focus lies.
// Every such menu is named `menuName`.
void offerInContextMenu(QWidget* group, QAction* action, const QString& menuName);
// The same with several actions, in their order.
void offerInContextMenu(QWidget* group, const QList<QAction*>& actions, const QString& menuName);
