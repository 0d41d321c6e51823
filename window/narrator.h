// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/window_ops.h"

#include <QString>
#include <QWidget>

#include <vector>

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
/// name alone while the caption is empty.
QString PanelReading(const QString& name, const QString& caption);

/// The French sentence that tells `events`, in order, such as "Score 5, 8 au carré, 36";
/// empty when there is nothing to say.
QString Sentence(const std::vector<jeu::Event>& events);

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
class Narrator {
public:
    /// Builds the spoken line in `window`; accessible_roles::Install() must have run, for it to read as it should.
    explicit Narrator(QWidget* window);
    /// Says `sentence`, unless it is empty.
    void say(const QString& sentence);

private:
    QWidget* notice_; ///< the notification: shown again for each sentence
    QLabel* line_;    ///< the sentence, inside the notification
};

} // namespace screen_reader
