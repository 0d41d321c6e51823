// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/window_ops.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class BevelPanel;
class QLabel;

// What the game says aloud to screen readers: one French sentence after each event that brings news.
namespace screen_reader {

/// Whether a screen reader, or any assistive technology, listens: the game builds no sentence otherwise.
bool Listening();

/// Narrates as if an assistive technology listened, or not; for a window with no platform accessibility,
/// such as the offscreen one the window's tests use.
void AssumeListening(bool listening);

/// A brick's formula as it is said: "7²" reads "7 au carré".
QString SpokenFormula(const QString& caption);

/// How a panel called `name` reads with `caption` on it: "Case 3 : 49", "Brique : 7 au carré", or the
/// name alone while the caption is empty. Its name is the accessible name the window gave it.
QString PanelReading(const QString& name, const QString& caption);

/// The French sentence that tells `events`, in order, such as "Score 5, 8 au carré, 36";
/// empty when there is nothing to say.
QString Sentence(const std::vector<jeu::Event>& events);

/// The review as it is said, such as "À revoir : 7 au carré, 49 ; 13 au carré, 169."
QString ReviewSentence(const std::vector<jeu::MissedSquare>& squares);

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

/// Says the game's sentences to screen readers. It owns a line in the window that has no size, so nobody
/// sees it, and that reads as a notification in a status bar: screen readers say such a line as it
/// shows, whatever has the focus, and without naming its role first.
///
/// What the rules tell during one handler (a key, a click, a tick) is kept, and said as one sentence
/// when the handler is over and the window is back in its event loop; panels whose caption changed are
/// then told renamed, once each, however often the handler redrew them. Nothing is kept nor built
/// while no screen reader listens.
class Narrator : public QObject {
    Q_OBJECT
public:
    /// Builds the spoken line in `window`, which owns the narrator, and follows the captions of `panels`;
    /// accessible_roles::Install() must have run, for them to read as they should.
    Narrator(QWidget* window, const std::vector<BevelPanel*>& panels);
    /// Keeps `event`, to be told with the others of the same handler.
    void hear(const jeu::Event& event);
    /// Keeps `sentence`, to be said after what the rules tell during the same handler, in the same breath.
    void tellAfter(const QString& sentence);
    /// Says `sentence` at once, unless it is empty or nobody listens.
    void say(const QString& sentence);

Q_SIGNALS:
    /// Screen readers were told that `panel` has a new name (its caption changed).
    void toldRenamed(QWidget* panel);

private:
    /// Tells what the handler brought, once the handler is over.
    void tellWhenDone();
    /// Tells the renamed panels, then the sentence of the events heard.
    void tell();

    QWidget* notice_;                                 ///< the notification: shown again for each sentence
    QLabel* line_;                                    ///< the sentence, inside the notification
    std::vector<std::pair<BevelPanel*, QString>> panels_; ///< each panel, and the caption screen readers last heard of
    std::vector<jeu::Event> heard_;                   ///< what the rules told since the last sentence
    QStringList after_;                               ///< what the window adds after it, such as the review
    bool telling_ = false;                            ///< a tell is on its way
};

} // namespace screen_reader
