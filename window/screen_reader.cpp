// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/screen_reader.h"

#include "window/controls.h"
#include "window/layout.h"
#include "window/tform1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStringList>

#include <cstring>

namespace screen_reader {

/// The status bar that holds the spoken line; nobody sees it.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

/// The notification that screen readers say each time it shows.
class Notice : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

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

QAccessibleInterface* roles(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String(TForm1::staticMetaObject.className()))
        return new RoleAccessible(w, QAccessible::Window, false);
    if (className == QLatin1String(BevelPanel::staticMetaObject.className()))
        return new RoleAccessible(w, QAccessible::StaticText, true);
    if (className == QLatin1String(StatusLine::staticMetaObject.className()))
        return new RoleAccessible(w, QAccessible::StatusBar, false);
    if (className == QLatin1String(Notice::staticMetaObject.className()))
        return new RoleAccessible(w, QAccessible::Notification, false);
    return nullptr;
}

/// The text a control of the layout shows when it is created.
QString layoutText(const char* name)
{
    for (const layout::Control& c : layout::kControls)
        if (std::strcmp(c.name, name) == 0)
            return QString::fromUtf8(c.text);
    return {};
}

/// A widget with no size, which nobody sees nor clicks.
template <typename T>
T* unseen(QWidget* parent)
{
    auto* w = new T(parent);
    w->setGeometry(0, 0, 0, 0);
    return w;
}

} // namespace

QString SpokenFormula(const QString& caption)
{
    QString spoken = caption;
    return spoken.replace(QChar(0x00B2), QStringLiteral(" au carré"));
}

void InstallRoles()
{
    static const bool installed = (QAccessible::installFactory(&roles), true);
    Q_UNUSED(installed);
}

QString Sentence(const News& news, const Board& board)
{
    QStringList parts;
    if (news.hit)
        parts << QStringLiteral("Juste ! Score : %1.").arg(board.score);
    if (news.missed)
        parts << (board.misses == 1 ? QStringLiteral("Raté ! 1 erreur.") : QStringLiteral("Raté ! %1 erreurs.").arg(board.misses));
    if (news.warned)
        parts << layoutText("Label3");
    if (news.lost)
        parts << layoutText("Label2");
    if (news.launched)
        parts << SpokenFormula(board.formula) + QLatin1Char('.') << board.underBrick;
    else if (news.moved && board.brickShown)
        parts << board.underBrick;
    return parts.join(QLatin1Char(' '));
}

Narrator::Narrator(QWidget* window)
{
    auto* status = unseen<StatusLine>(window);
    status->setObjectName(QStringLiteral("annonces"));
    status->setAccessibleName(QStringLiteral("Annonces du jeu"));
    notice_ = unseen<Notice>(status);
    notice_->setObjectName(QStringLiteral("annonce"));
    line_ = unseen<QLabel>(notice_);
    notice_->hide();
}

void Narrator::tell(const Board& board)
{
    const QString sentence = Sentence(news, board);
    news = {};
    if (sentence.isEmpty())
        return;
    // Screen readers say a notification when it shows: hide it, change its words, show it again.
    notice_->hide();
    line_->setText(sentence);
    notice_->show();
}

} // namespace screen_reader

#include "screen_reader.moc"
