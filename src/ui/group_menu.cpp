/*
 * Attaches actions to a group's context menu, reachable by a right click or by Shift+F10 and the
 * menu key. offerInContextMenu gives the group a custom menu policy that pops up a fresh menu of
 * the actions. It also installs event filters on the group's children as they are at the time of
 * the call, so children added later get none. Text boxes show their standard edit menu with the
 * actions after a separator. Buttons, which make no menu from a key, show the group's menu at
 * their centre. Each filter is parented to its widget, and each menu deletes itself when closed.
 */
#include "ui/group_menu.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// Shift+F10 and the menu key ask for a context menu where the focus is.
bool asksForMenu(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

void popUp(QMenu* menu, const QList<QAction*>& actions, const QString& menuName, const QPoint& at)
{
    menu->setObjectName(menuName);
    menu->addActions(actions);
    // popup does not block, so the menu owns itself and no caller has to keep it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// Shows a text box's own edit menu with the group's action added.
class TextBoxMenu : public QObject {
public:
    TextBoxMenu(QWidget* box, QList<QAction*> actions, QString menuName)
        : QObject(box), m_box(box), m_actions(std::move(actions)), m_menuName(std::move(menuName))
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true consumes the event, so the box's own handler never shows a second menu.
        if (event->type() == QEvent::ContextMenu)
            return showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Shift+F10 and the menu key ask for the menu at the text cursor,
        // as they do in the port list.
        if (event->type() == QEvent::KeyPress && asksForMenu(*static_cast<QKeyEvent*>(event)))
            return showMenu(cursorPlace());
        return false;
    }

private:
    QPoint cursorPlace() const
    {
        // The input-method query gives the cursor rectangle in the line edit's own coordinates.
        if (auto* line = qobject_cast<QLineEdit*>(m_box))
            return line->mapToGlobal(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
        // Any other box here is a plain text edit, whose cursor rectangle is in viewport
        // coordinates, so it is mapped from the viewport.
        auto* text = static_cast<QPlainTextEdit*>(m_box);
        return text->viewport()->mapToGlobal(text->cursorRect().center());
    }

    bool showMenu(const QPoint& at)
    {
        QMenu* menu = nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(m_box))
            menu = line->createStandardContextMenu();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(m_box))
            menu = text->createStandardContextMenu(text->viewport()->mapFromGlobal(at));
        // With no menu, false lets the event go on to the box.
        if (!menu)
            return false;
        menu->addSeparator();
        popUp(menu, m_actions, m_menuName, at);
        return true;
    }

    QWidget* m_box;
    QList<QAction*> m_actions;
    QString m_menuName;
};

// Shows the group's menu from a button that has the focus, where a key
// press does not become a context menu by itself.
class ButtonMenu : public QObject {
public:
    ButtonMenu(QWidget* group, QAbstractButton* button, QList<QAction*> actions, QString menuName)
        : QObject(button), m_group(group), m_button(button), m_actions(std::move(actions)), m_menuName(std::move(menuName))
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !asksForMenu(*static_cast<QKeyEvent*>(event)))
            return false;
        // The menu hangs off the group, and its position comes from the button's own rectangle.
        popUp(new QMenu(m_group), m_actions, m_menuName, m_button->mapToGlobal(m_button->rect().center()));
        return true;
    }

private:
    QWidget* m_group;
    QAbstractButton* m_button;
    QList<QAction*> m_actions;
    QString m_menuName;
};

}  // namespace

void offerInContextMenu(QWidget* group, QAction* action, const QString& menuName)
{
    offerInContextMenu(group, QList<QAction*>{action}, menuName);
}

void offerInContextMenu(QWidget* group, const QList<QAction*>& actions, const QString& menuName)
{
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    // `at` is in the group's coordinates, hence the mapping to global.
    QObject::connect(group, &QWidget::customContextMenuRequested, group, [=](const QPoint& at) {
        popUp(new QMenu(group), actions, menuName, group->mapToGlobal(at));
    });
    for (QLineEdit* box : group->findChildren<QLineEdit*>())
        box->installEventFilter(new TextBoxMenu(box, actions, menuName));
    for (QAbstractButton* button : group->findChildren<QAbstractButton*>())
        button->installEventFilter(new ButtonMenu(group, button, actions, menuName));
    for (QPlainTextEdit* box : group->findChildren<QPlainTextEdit*>()) {
        auto* filter = new TextBoxMenu(box, actions, menuName);
        box->installEventFilter(filter);
        // A plain text edit receives mouse events on its viewport and key presses on itself, so
        // one shared filter watches both.
        box->viewport()->installEventFilter(filter);
    }
}
