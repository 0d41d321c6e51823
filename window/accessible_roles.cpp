// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/accessible_roles.h"

#include "window/controls.h"
#include "window/screen_reader.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>

namespace accessible_roles {

namespace {

/// A widget read as the given role; `readOnly` adds the read-only state.
class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* w, QAccessible::Role role, bool readOnly) : QAccessibleWidget(w, role), readOnly_(readOnly) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = readOnly_;
        return s;
    }

private:
    bool readOnly_;
};

/// A panel, read as static text, and named after its caption as it is now: "Case 3 : 49".
class PanelAccessible : public RoleAccessible {
public:
    explicit PanelAccessible(BevelPanel* panel) : RoleAccessible(panel, QAccessible::StaticText, true), panel_(panel) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return screen_reader::PanelReading(panel_->accessibleName(), panel_->text());
        return RoleAccessible::text(t);
    }

private:
    BevelPanel* panel_;
};

/// The application, called by the name people know it by rather than by its desktop id, which Qt
/// would give: the id stays the window's class for the desktop.
class NamedApplication : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !QGuiApplication::applicationDisplayName().isEmpty())
            return QGuiApplication::applicationDisplayName();
        return QAccessibleApplication::text(t);
    }
};

QAccessibleInterface* roles(const QString& className, QObject* object)
{
    if (!object)
        return nullptr;
    if (object == qApp && className == QLatin1String(QApplication::staticMetaObject.className()))
        return new NamedApplication;
    if (!object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    // The game's window, a plain widget at the top, is a frame; Qt asks with the most derived class first.
    if (w->isWindow() && !qobject_cast<QDialog*>(w) && className == QLatin1String(w->metaObject()->className()) &&
        w->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new RoleAccessible(w, QAccessible::Window, false);
    if (className == QLatin1String(BevelPanel::staticMetaObject.className()))
        return new PanelAccessible(static_cast<BevelPanel*>(w));
    if (className == QLatin1String(screen_reader::StatusLine::staticMetaObject.className()))
        return new RoleAccessible(w, QAccessible::StatusBar, false);
    if (className == QLatin1String(screen_reader::Notice::staticMetaObject.className()))
        return new RoleAccessible(w, QAccessible::Notification, false);
    return nullptr;
}

} // namespace

void Install()
{
    static const bool installed = (QAccessible::installFactory(&roles), true);
    Q_UNUSED(installed);
}

} // namespace accessible_roles
