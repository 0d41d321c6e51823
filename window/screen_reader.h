// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/window_ops.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class BevelPanel;
class QLabel;

// What the game says aloud to screen readers: one French sentence after each event that brings news.
namespace screen_reader {

/// Whether the game speaks to today's screen readers: Qt from 6.8 on, beside which systems carry Orca
/// from version 45 on (Debian 13: Qt 6.8, Orca 48); before, the screen readers of Qt 6.4's systems
/// (Debian 12: Orca 43). The one choice by Qt's version; the two below follow it.
inline constexpr bool kTodaysScreenReaders = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

/// How the sentences reach screen readers: with today's, as announcements, which AT-SPI and UI
/// Automation hand to screen readers to say as they stand; before, as a notification shown in a status
/// bar (and on Windows a string value change, which Qt 6.4 raises as a UI Automation notification),
/// which Orca from version 45 on names by its role before each sentence.
inline constexpr bool kAnnouncements = kTodaysScreenReaders;

/// How a braille display comes to rest on the state line on AT-SPI. With today's screen readers the line
/// takes the accessible focus when the window takes it, and is an editable text read as a label: Orca
/// 48 follows the changes of an editable text alone, and says those of an editable paragraph after
/// Up or Down as if typed, never those of a label. Before, a paragraph Orca 43 follows as the focused
/// window's child (it lets a label's changes pass, and says an editable text's after Return).
inline constexpr bool kLineTakesFocus = kTodaysScreenReaders;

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

/// The game as it stands, in one line whose numbers come first, as a braille display shows it: the
/// brick's formula and the square on `column`, then the score and the misses ("7² : 49 score 5,
/// 2 erreurs"); "Perdu !" and the squares to review after a loss; "Bravo !" after a practice round
/// won; before the first game, what to do ("Nouvelle partie"). Only characters a French braille table
/// has: "²" is one cell.
QString StateReading(int column);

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

/// The line a screen reader rests on while the window itself has the focus, as during a game: the
/// game's state in one line of text, which nobody sees. It changes as a text does (the whole line
/// replaced, never a caret moving), so that a braille display redraws it at once and nothing is said.
class StateLine : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    /// The line as screen readers read it.
    QString text() const { return text_; }
    /// Gives the line `text`, and tells screen readers of the change; nothing when it is the same.
    void setText(const QString& text);
    /// Gives the line `text` untold, so that an element taking the focus reads as the game stands; tell()
    /// says the change after. Returns what the line read before.
    QString replace(const QString& text);
    /// Tells screen readers that the line went from `before` to what it reads now, even unchanged: one
    /// whose focus is on the window comes to rest on it.
    void tell(const QString& before);

private:
    QString text_; ///< what screen readers last heard of
};

/// Says the game's sentences to screen readers (kAnnouncements says how). It owns a line in the window
/// that has no size, so nobody sees it, which holds the last sentence, and before Qt 6.8 reads as a
/// notification in a status bar: screen readers say such a line as it shows, whatever has the focus.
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
    Narrator(QWidget* window, BevelPanel* brick, const std::vector<BevelPanel*>& panels);
    /// Keeps `event`, to be told with the others of the same handler.
    void hear(const jeu::Event& event);
    /// Keeps `sentence`, to be said after what the rules tell during the same handler, in the same breath.
    void tellAfter(const QString& sentence);
    /// Says `sentence` at once, unless it is empty or nobody listens.
    void say(const QString& sentence);
    /// Runs `takeFocus`, by which the window takes the focus itself, with the state line up to date as it
    /// does, then tells the line (changed or not), so that a screen reader comes to rest on it.
    void focusTaken(const std::function<void()>& takeFocus);
    /// The line a screen reader rests on during a game.
    StateLine* stateLine() const { return state_; }

Q_SIGNALS:
    /// Screen readers were told that `panel` has a new name (its caption changed).
    void toldRenamed(QWidget* panel);
    /// Screen readers were handed `sentence` to say.
    void said(const QString& sentence);

private:
    /// Tells what the handler brought, once the handler is over.
    void tellWhenDone();
    /// Tells the state line, then the renamed panels, then the sentence of the events heard.
    void tell();
    /// The state line as the game stands now.
    QString stateNow() const;

    QWidget* status_;                                 ///< the status bar the notification shows in
    QWidget* notice_;                                 ///< the notification: shown again for each sentence
    QLabel* line_;                                    ///< the sentence, inside the notification
    StateLine* state_;                                ///< the game's state in one line
    BevelPanel* brick_;                               ///< the brick, whose column the state line reads
    std::vector<std::pair<BevelPanel*, QString>> panels_; ///< each panel, and the caption screen readers last heard of
    std::vector<jeu::Event> heard_;                   ///< what the rules told since the last sentence
    QStringList after_;                               ///< what the window adds after it, such as the review
    bool telling_ = false;                            ///< a tell is on its way
};

} // namespace screen_reader
