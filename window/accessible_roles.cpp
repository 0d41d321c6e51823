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

/// The game's window, a frame. While it has the focus itself, as during a game, its focused child is
/// the state line: UI Automation, which asks a window for it, moves screen readers' focus there.
class FrameAccessible : public RoleAccessible {
public:
    explicit FrameAccessible(QWidget* w) : RoleAccessible(w, QAccessible::Window, false) {}
    QAccessibleInterface* focusChild() const override
    {
        if (widget()->hasFocus())
            if (auto* line = widget()->findChild<screen_reader::StateLine*>(QString(), Qt::FindDirectChildrenOnly))
                return QAccessible::queryAccessibleInterface(line);
        return RoleAccessible::focusChild();
    }
};

/// The state line: one line of text, which changes and has no caret. On AT-SPI a text with no name
/// before it on a braille display, followed as screen_reader::kLineTakesFocus says: an editable label,
/// or a paragraph; on UI Automation a text, read only, named by its text as Windows' texts are, which
/// no screen reader reads a character of at each arrow key.
class StateLineAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
#ifdef Q_OS_WIN
    static constexpr bool kNamedByText = true;
    static constexpr QAccessible::Role kRole = QAccessible::StaticText;
#else
    static constexpr bool kNamedByText = false;
    static constexpr QAccessible::Role kRole =
        screen_reader::kLineTakesFocus ? QAccessible::StaticText : QAccessible::Paragraph;
#endif
    explicit StateLineAccessible(screen_reader::StateLine* line) : QAccessibleWidget(line, kRole), line_(line) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The window's focus while the window has it itself; never a stop of its own (no focus policy).
        s.focused = line_->window()->hasFocus();
        s.readOnly = kNamedByText;
        s.editable = !kNamedByText && screen_reader::kLineTakesFocus;  // nobody can type in it all the same
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return kNamedByText ? line_->text() : QString();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // One line of text, nothing selected, the caret at its start for good.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return line_->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(line_->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    screen_reader::StateLine* line_;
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
        return new FrameAccessible(w);
    if (className == QLatin1String(BevelPanel::staticMetaObject.className()))
        return new PanelAccessible(static_cast<BevelPanel*>(w));
    if (className == QLatin1String(screen_reader::StatusLine::staticMetaObject.className()))
        return new RoleAccessible(w, QAccessible::StatusBar, false);
    if (className == QLatin1String(screen_reader::StateLine::staticMetaObject.className()))
        return new StateLineAccessible(static_cast<screen_reader::StateLine*>(w));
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
