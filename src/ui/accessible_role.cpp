/*
 * Stores a role as a dynamic property on the widget. It also installs, once, an accessibility
 * factory that serves any widget carrying that property with an interface of that role. Objects
 * without the property, and objects that are not widgets, get nullptr, so Qt's own interfaces
 * serve them.
 */
#include "ui/accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kRoleProperty[] = "accessibleRole";

class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override
    {
        // A widget that is not a window is named only by its own accessibleName, even when that is
        // empty; the base class would otherwise take a name from around it.
        if (t == QAccessible::Name && !widget()->isWindow())
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* roleAccessible(const QString&, QObject* object)
{
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid() || !object->isWidgetType())
        return nullptr;
    return new RoleAccessible(static_cast<QWidget*>(object), role.value<QAccessible::Role>());
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    // The static's initializer runs once, so the factory is installed once however many widgets
    // get a role.
    static const bool registered = [] {
        QAccessible::installFactory(roleAccessible);
        return true;
    }();
    Q_UNUSED(registered);
    widget->setProperty(kRoleProperty, QVariant::fromValue(role));
}
