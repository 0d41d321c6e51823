// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QLabel;
class QWidget;

// What screen readers get from the window: how its parts read, and what the game says aloud.
namespace screen_reader {

/// A brick's formula as it is said: "7²" reads "7 au carré".
QString SpokenFormula(const QString& caption);

/// Makes the window read as a frame, the brick and the landing panels as read-only static text, and
/// the spoken line as a notification in a status bar. Safe to call again.
void InstallRoles();

/// What happened in the game since it last spoke. The window's operations note it as the rules call them.
struct News {
    bool launched = false; ///< a new brick entered
    bool moved = false;    ///< the brick moved one column
    bool hit = false;      ///< the brick landed on its square
    bool missed = false;   ///< the brick landed elsewhere
    bool warned = false;   ///< the warning after the ninth miss began
    bool lost = false;     ///< the tenth miss lost the game
    friend bool operator==(const News&, const News&) = default;
};

/// What the window shows that a sentence needs.
struct Board {
    bool brickShown = false; ///< the brick is in sight (from the first game on)
    QString formula;         ///< the brick's caption, such as "7²"
    QString underBrick;      ///< what the landing panel under the brick is read as, such as "Case 3 : 49"
    QString score;           ///< the score field
    int misses = 0;          ///< misses in the game so far
};

/// The French sentence that tells `news` on `board`, such as "Juste ! Score : 5. 8 au carré. Case 3 : 36";
/// empty when there is nothing to say.
QString Sentence(const News& news, const Board& board);

/// Says the game's sentences to screen readers. It owns a line in the window that has no size, so nobody
/// sees it, and that reads as a notification in a status bar: screen readers say such a line as it
/// shows, whatever has the focus, and without naming its role first.
class Narrator {
public:
    /// Builds the spoken line in `window`; InstallRoles() must have run, for it to read as it should.
    explicit Narrator(QWidget* window);
    /// What the next sentence tells.
    News news;
    /// Says the sentence for `news` on `board`, if there is one, and starts afresh.
    void tell(const Board& board);

private:
    QWidget* notice_; ///< the notification: shown again for each sentence
    QLabel* line_;    ///< the sentence, inside the notification
};

} // namespace screen_reader
