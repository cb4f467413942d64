#include "ui/group_menu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

void popUp(QMenu* menu, QAction* action, const QString& menuName, const QPoint& at)
{
    menu->setObjectName(menuName);
    menu->addAction(action);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// Shows a text box's own edit menu with the group's action added.
class TextBoxMenu : public QObject {
public:
    TextBoxMenu(QWidget* box, QAction* action, QString menuName)
        : QObject(box), m_box(box), m_action(action), m_menuName(std::move(menuName))
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu)
            return showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Shift+F10 and the menu key ask for the menu at the text cursor,
        // as they do in the port list.
        if (event->type() == QEvent::KeyPress && asksForMenu(*static_cast<QKeyEvent*>(event)))
            return showMenu(cursorPlace());
        return false;
    }

private:
    static bool asksForMenu(const QKeyEvent& key)
    {
        return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
    }

    QPoint cursorPlace() const
    {
        if (auto* line = qobject_cast<QLineEdit*>(m_box))
            return line->mapToGlobal(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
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
        if (!menu)
            return false;
        menu->addSeparator();
        popUp(menu, m_action, m_menuName, at);
        return true;
    }

    QWidget* m_box;
    QAction* m_action;
    QString m_menuName;
};

}  // namespace

void offerInContextMenu(QWidget* group, QAction* action, const QString& menuName)
{
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(group, &QWidget::customContextMenuRequested, group, [=](const QPoint& at) {
        popUp(new QMenu(group), action, menuName, group->mapToGlobal(at));
    });
    for (QLineEdit* box : group->findChildren<QLineEdit*>())
        box->installEventFilter(new TextBoxMenu(box, action, menuName));
    for (QPlainTextEdit* box : group->findChildren<QPlainTextEdit*>()) {
        auto* filter = new TextBoxMenu(box, action, menuName);
        box->installEventFilter(filter);
        box->viewport()->installEventFilter(filter);
    }
}
