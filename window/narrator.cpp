// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/narrator.h"

#include "game/jeu.h"
#include "window/layout.h"

#include <QAccessible>
#include <QLabel>
#include <QStringList>

#include <cstring>

namespace screen_reader {

namespace {

// Turns game events into one French sentence and has screen readers say it through a label of no
// size. Sentence() maps the events in order to fragments, taking panel names and fixed texts from
// the layout table, and Narrator::say() puts a sentence in the label and shows its notification
// again. Neither of them asks Listening(), so that test is left to the caller.
bool assumedListening = false;

/// The control of the layout called `name`.
const layout::Control& control(const char* name)
{
    for (const layout::Control& c : layout::kControls)
        if (std::strcmp(c.name, name) == 0)
            return c;
    // A name absent from the table is undefined behaviour here, so renaming a control in the
    // layout means changing the names passed in this code too.
    Q_UNREACHABLE();
}

/// How the landing panel of `column` (1..5) reads with `square` on it.
QString underBrick(int column, int square)
{
    // Columns count from 1 and the array from 0: column 3 reads entry 2.
    const char* panel = layout::kLandingPanels.at(static_cast<std::size_t>(column - 1));
    return PanelReading(QString::fromUtf8(control(panel).spoken), QString::number(square));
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
    // replace() edits in place, hence the copy of the caption.
    QString spoken = caption;
    return spoken.replace(QChar(0x00B2), QStringLiteral(" au carré"));
}

QString PanelReading(const QString& name, const QString& caption)
{
    return caption.isEmpty() ? name : name + QStringLiteral(" : ") + SpokenFormula(caption);
}

QString Sentence(const std::vector<jeu::Event>& events)
{
    using Kind = jeu::Event::Kind;
    QStringList parts;
    for (const jeu::Event& e : events) {
        switch (e.kind) {
        case Kind::Hit:
            parts << QStringLiteral("Juste ! Score : %1.").arg(e.count);
            break;
        case Kind::Missed:
            parts << (e.count == 1 ? QStringLiteral("Raté ! 1 erreur.") : QStringLiteral("Raté ! %1 erreurs.").arg(e.count));
            break;
        case Kind::Warned:
            parts << QString::fromUtf8(control("Label3").text);
            break;
        case Kind::Lost:
            parts << QString::fromUtf8(control("Label2").text);
            break;
        case Kind::Launched:
            // Adds two parts: a formula "7²" gives "7 au carré." and then the reading of the panel
            // under the brick.
            parts << SpokenFormula(QString::fromStdString(jeu::Formula(e.number))) + QLatin1Char('.')
                  << underBrick(e.column, e.square);
            break;
        case Kind::Moved:
            parts << underBrick(e.column, e.square);
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

Narrator::Narrator(QWidget* window)
{
    // Only the notification and its label are kept as members; the window owns the whole chain
    // through Qt parenting.
    auto* status = unseen<StatusLine>(window);
    status->setObjectName(QStringLiteral("annonces"));
    status->setAccessibleName(QStringLiteral("Annonces du jeu"));
    notice_ = unseen<Notice>(status);
    notice_->setObjectName(QStringLiteral("annonce"));
    line_ = unseen<QLabel>(notice_);
    // Starts hidden, so that the first sentence makes it show.
    notice_->hide();
}

void Narrator::say(const QString& sentence)
{
    // Leaves the previous sentence in place.
    if (sentence.isEmpty())
        return;
    // Screen readers say a notification when it shows: hide it, change its words, show it again.
    notice_->hide();
    line_->setText(sentence);
    notice_->show();
}

} // namespace screen_reader
