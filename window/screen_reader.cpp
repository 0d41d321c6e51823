// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/screen_reader.h"

#include "game/jeu.h"
#include "window/controls.h"
#include "window/layout.h"

#include <QAccessible>
#include <QLabel>
#include <QStringList>

#include <utility>


namespace screen_reader {

namespace {

bool assumedListening = false;

/// A widget with no size, which nobody sees nor clicks.
template <typename T>
T* unseen(QWidget* parent)
{
    auto* w = new T(parent);
    w->setGeometry(0, 0, 0, 0);
    return w;
}

/// The facts said in one breath. Commas between them: a screen reader pauses less at a comma than at
/// a full stop. A fact that ends in "!" (the warning, the loss) or "." needs none.
QString Joined(const QStringList& parts)
{
    QString sentence;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        if (!sentence.isEmpty())
            sentence += sentence.endsWith(QLatin1Char('!')) || sentence.endsWith(QLatin1Char('.'))
                            ? QStringLiteral(" ")
                            : QStringLiteral(", ");
        sentence += part;
    }
    return sentence;
}

} // namespace

bool Listening()
{
    return assumedListening || QAccessible::isActive();
}

void AssumeListening(bool listening)
{
    assumedListening = listening;
}

QString SpokenFormula(const QString& caption)
{
    QString spoken = caption;
    return spoken.replace(QChar(0x00B2), QStringLiteral(" au carré"));
}

QString PanelReading(const QString& name, const QString& caption)
{
    return caption.isEmpty() ? name : name + QStringLiteral(" : ") + SpokenFormula(caption);
}

QString Sentence(const std::vector<jeu::Event>& events)
{
    // The sounds tell the outcome and where the brick is; the words tell only the numbers a player
    // decides on, as few of them as will do: the formula, the square under the brick, the score or
    // the misses, the warning and the loss. Such as "Score 5, 8 au carré, 36".
    using Kind = jeu::Event::Kind;
    QStringList parts;
    for (const jeu::Event& e : events) {
        switch (e.kind) {
        case Kind::Hit:
            parts << QStringLiteral("Score %1").arg(e.count);
            break;
        case Kind::Missed:
            parts << (e.count == 1 ? QStringLiteral("1 erreur") : QStringLiteral("%1 erreurs").arg(e.count));
            break;
        case Kind::Warned:
            parts << QString::fromUtf8(layout::Find("Label3").text);
            break;
        case Kind::Lost:
            parts << QString::fromUtf8(layout::Find("Label2").text);
            break;
        case Kind::Won:
            parts << QString::fromUtf8(layout::Find("Label5").text);
            break;
        case Kind::Launched:
            parts << SpokenFormula(QString::fromStdString(jeu::Formula(e.number))) << QString::number(e.square);
            break;
        case Kind::Moved:
            parts << QString::number(e.square);
            break;
        case Kind::Fell:
            break;
        }
    }
    return Joined(parts);
}

QString ReviewSentence(const std::vector<jeu::MissedSquare>& squares)
{
    QStringList said;
    for (const jeu::MissedSquare& m : squares)
        said << SpokenFormula(QString::fromStdString(jeu::Formula(m.Number))) + QStringLiteral(", ") +
                    QString::number(m.Square);
    return QString::fromUtf8(layout::kReviewTitle) + QLatin1Char(' ') + said.join(QStringLiteral(" ; ")) +
           QLatin1Char('.');
}

QString StateReading(int column)
{
    if (!jeu::GameStarted())
        return QString::fromUtf8(layout::Find("Button1").text);
    if (jeu::PracticeWon())
        return QString::fromUtf8(layout::Find("Label5").text);
    if (jeu::Misses >= jeu::kLosingMiss) {
        QStringList squares;
        for (const jeu::MissedSquare& m : jeu::Missed)
            squares << QString::fromStdString(jeu::Formula(m.Number)) + QStringLiteral(" : ") + QString::number(m.Square);
        return QString::fromUtf8(layout::Find("Label2").text) + QLatin1Char(' ') + squares.join(QStringLiteral(", "));
    }
    const QString misses = jeu::Misses > 1 ? QStringLiteral("%1 erreurs").arg(jeu::Misses)
                                           : QStringLiteral("%1 erreur").arg(jeu::Misses);
    return QStringLiteral("%1 : %2 score %3, %4")
        .arg(QString::fromStdString(jeu::Formula(jeu::Slots[jeu::TargetSlot].Number)))
        .arg(jeu::Slots[column].Square)
        .arg(jeu::Score)
        .arg(misses);
}

void StateLine::setText(const QString& text)
{
    if (text != text_)
        tell(replace(text));
}

QString StateLine::replace(const QString& text)
{
    return std::exchange(text_, text);
}

void StateLine::tell(const QString& before)
{
    QAccessibleTextUpdateEvent changed(this, 0, before, text_);
    QAccessible::updateAccessibility(&changed);
#ifdef Q_OS_WIN
    // On UI Automation the line is named by its text: a name change of the focused element is what
    // makes a screen reader read it again and refresh its braille line.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
#endif
}

Narrator::Narrator(QWidget* window, BevelPanel* brick, const std::vector<BevelPanel*>& panels)
    : QObject(window), brick_(brick)
{
    status_ = unseen<StatusLine>(window);
    status_->setObjectName(QStringLiteral("annonces"));
    status_->setAccessibleName(QStringLiteral("Annonces du jeu"));
    notice_ = unseen<Notice>(status_);
    notice_->setObjectName(QStringLiteral("annonce"));
    line_ = unseen<QLabel>(notice_);
    notice_->hide();
    state_ = unseen<StateLine>(window);
    state_->setObjectName(QStringLiteral("etat"));
    state_->setText(stateNow());
    panels_.emplace_back(brick, brick->text());
    for (BevelPanel* panel : panels)
        panels_.emplace_back(panel, panel->text());
    for (auto& [panel, told] : panels_)
        connect(panel, &BevelPanel::textChanged, this, &Narrator::tellWhenDone);
}

void Narrator::hear(const jeu::Event& event)
{
    if (!Listening())
        return;
    heard_.push_back(event);
    tellWhenDone();
}

void Narrator::tellWhenDone()
{
    if (telling_ || !Listening())
        return;
    telling_ = true;
    QMetaObject::invokeMethod(this, &Narrator::tell, Qt::QueuedConnection);
}

QString Narrator::stateNow() const
{
    return StateReading(jeu::ColumnAt(brick_->x()));
}

void Narrator::focusTaken(const std::function<void()>& takeFocus)
{
    if (!Listening()) {
        takeFocus();
        return;
    }
    // UI Automation moves the focus to the line and reads it at once; AT-SPI tells the window's focus,
    // and then the line's where it takes it (kLineTakesFocus): Orca reads it as it comes to rest there,
    // and follows the text change after it.
    const QString before = state_->replace(stateNow());
    takeFocus();
    if constexpr (kLineTakesFocus) {
        QAccessibleEvent focused(state_, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
    state_->tell(before);
}

void Narrator::tell()
{
    telling_ = false;
    // The line a braille display rests on comes first: a sentence said after it is flashed over it,
    // and when the flash goes the display shows the line as it is now.
    state_->setText(stateNow());
    // A landing can redraw a panel several times before it settles: screen readers hear of the end alone.
    for (auto& [panel, told] : panels_) {
        if (panel->text() == told)
            continue;
        told = panel->text();
        QAccessibleEvent renamed(panel, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
        Q_EMIT toldRenamed(panel);
    }
    if (heard_.empty() && after_.isEmpty())  // most ticks and keys bring nothing to say
        return;
    const QString sentence = Joined(QStringList{Sentence(heard_)} + after_);
    heard_.clear();
    after_.clear();
    say(sentence);
}

void Narrator::tellAfter(const QString& sentence)
{
    if (!Listening())
        return;
    after_ << sentence;
    tellWhenDone();
}

void Narrator::say(const QString& sentence)
{
    if (sentence.isEmpty() || !Listening())
        return;
    if constexpr (kAnnouncements) {
        line_->setText(sentence);  // the notification is never shown: its line only holds the words
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Said as it stands, on AT-SPI and UI Automation alike, with nothing named before it.
        QAccessibleAnnouncementEvent announcement(parent(), sentence);
        QAccessible::updateAccessibility(&announcement);
#endif
    } else {
        // Screen readers say a notification when it shows: hidden, given its words, shown again.
        notice_->hide();
        line_->setText(sentence);
        notice_->show();
#ifdef Q_OS_WIN
        // Qt's bridge to UI Automation raises nothing for a notification shown; a string value that
        // changes it raises as a notification, which Windows screen readers say (and show in braille).
        QAccessibleValueChangeEvent notification(status_, sentence);
        QAccessible::updateAccessibility(&notification);
#endif
    }
    Q_EMIT said(sentence);
}

} // namespace screen_reader
