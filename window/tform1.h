// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/window_ops.h"

#include <QWidget>

#include "game/jeu.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class BevelPanel;
class ChoicePanel;
class PlayArea;
class PupilKeeper;
class PupilPanel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class PreciseTimer;
namespace screen_reader {
class Narrator;
}
namespace sound {
class Player;
}
namespace trace {
class FallListener;
}

/// The game's one window: the play area, the brick, the five landing panels, the score, the buttons,
/// the loss and warning texts, the explanations and the two timers. It carries out the rules' window
/// operations and binds clicks, arrow keys and timer ticks to the rules.
class TForm1 : public QWidget, public jeu::WindowOps {
    Q_OBJECT
public:
    /// Builds the window from its layout, then runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, by their names; the window owns them all.
    PlayArea* Shape1 = nullptr;        ///< the play area
    QLabel* Label1 = nullptr;          ///< "Score :"
    QLabel* Label2 = nullptr;          ///< "Perdu !"
    QLabel* Label3 = nullptr;          ///< the warning after the ninth miss
    QLabel* Label4 = nullptr;          ///< the squares to review after a loss
    QLabel* Label5 = nullptr;          ///< "Bravo !", at the end of a practice round won
    BevelPanel* calcul = nullptr;      ///< the brick
    BevelPanel* Panel2 = nullptr;      ///< landing panel of slot 1
    BevelPanel* Panel3 = nullptr;      ///< landing panel of slot 2
    BevelPanel* Panel4 = nullptr;      ///< landing panel of slot 3
    BevelPanel* Panel5 = nullptr;      ///< landing panel of slot 4
    BevelPanel* Panel6 = nullptr;      ///< landing panel of slot 5
    QPushButton* Button1 = nullptr;    ///< "Nouvelle partie"
    QPushButton* Button4 = nullptr;    ///< "Revoir ces carrés"
    QLineEdit* Edit1 = nullptr;        ///< the score field
    QPushButton* Button2 = nullptr;    ///< "Explications"
    QPlainTextEdit* Memo1 = nullptr;   ///< the explanations
    QPushButton* Button3 = nullptr;    ///< "Retourner au jeu"
    QLabel* Label9 = nullptr;          ///< the best score of the pupil who plays
    ChoicePanel* Choix = nullptr;      ///< what the next game practises, shown with the explanations
    PupilPanel* Eleve = nullptr;       ///< who plays, shown with the explanations where progress is kept
    PreciseTimer* chrono = nullptr;    ///< the fall timer
    PreciseTimer* alerte = nullptr;    ///< the warning blink timer

    /// Whether opening the explanations held a running fall, to be resumed when they close.
    bool ResumeAfterHelp = false;
    /// Whether the explanations' text has been written into `Memo1`, which happens when they first open.
    bool ExplanationsWritten = false;

    /// Hands the game's events to `player` to be heard, and M to its switch; none: silence.
    void setPlayer(std::unique_ptr<sound::Player> player);
    /// Whether the game's sounds play (M turns them off and on).
    bool soundOn() const;
    /// Hands each choice the player makes to `keep`, to be kept for the next runs; none keeps nothing.
    void setChoiceKeeper(std::function<void(const jeu::Choice&)> keep) { keepChoice_ = std::move(keep); }
    /// Keeps the progress of the pupils who give their name with `keeper` (not owned), starting with the
    /// pupil called `name` (empty: nobody); none keeps nothing and asks no name, as the game always was.
    void setPupilKeeper(PupilKeeper* keeper, const QString& name = {});
    /// Tells `listener` when the fall timer starts and ticks; none tells nobody.
    void setFallListener(trace::FallListener* listener) { fallListener_ = listener; }

    // The rules' window operations.
    int brickLeft() const override;
    int brickTop() const override;
    void setBrickLeft(int left) override;
    void setBrickTop(int top) override;
    void setBrickCaption(const std::string& text) override;
    void showBrick() override;
    void setPanelCaption(jeu::PanelHandle panel, const std::string& text) override;
    void setScoreText(const std::string& text) override;
    void setPlayAreaFill(jeu::Rgb colour) override;
    void setLossTextVisible(bool visible) override;
    void hideWarning() override;
    void setNewGameVisible(bool visible) override;
    void setReview(const std::vector<jeu::MissedSquare>& squares) override;
    void setPracticeVisible(bool visible) override;
    void setWonTextVisible(bool visible) override;
    void startChrono() override;
    void stopChrono() override;
    int chronoInterval() const override;
    void setChronoInterval(int ms) override;
    void startAlerte() override;
    void stopAlerte() override;
    void happened(const jeu::Event& event) override;

public Q_SLOTS:
    /// Window created: seeds the random source and binds the slots to their landing panels.
    void FormCreate();
    /// "Nouvelle partie": a new game.
    void Button1Click();
    /// "Explications": lays the explanations over the play area and holds the fall.
    void Button2Click();
    /// "Retourner au jeu": takes the explanations away and lets a held fall go on.
    void Button3Click();
    /// "Revoir ces carrés": a practice round of the squares the lost game missed.
    void Button4Click();
    /// A key pressed in the window, seen before the control that has the focus: the arrows steer and drop.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    /// A tick of the fall timer: one fall step.
    void chronoTimer();
    /// A tick of the warning timer: the warning blinks.
    void alerteTimer();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The window itself takes no text: the arrows and typed keys it gets go to no input method.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    /// Tab and Shift+Tab; and where the focus goes when the control that has it hides or is disabled.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// Whether the window's focus is on a control that is hidden or disabled.
    bool focusOnGoneControl() const;
    /// The window takes the focus from a control that hid itself or was disabled, once the handler is over.
    void takeFocusWhenDone();
    /// The window takes the focus now, if takeFocusWhenDone() asked for it and it is still due.
    void takePendingFocus();
    /// The landing panel a slot is bound to.
    BevelPanel* panelFor(jeu::PanelHandle panel) const;
    /// M: the sounds off, or on again.
    void toggleSound();
    /// From the next game on, the pupil called `name` plays; empty: nobody.
    void pupilNamed(const QString& name);
    /// Shows the best score of the pupil who plays, or of the one named before a game; hidden for nobody.
    void showRecord();
    /// Opens the view of the named pupil's squares.
    void showSquares();

    std::array<BevelPanel*, jeu::kColumns> landingPanels_{}; ///< the slots' panels, column 1 first
    screen_reader::Narrator* narrator_ = nullptr;           ///< what the game says aloud; the window owns it
    std::unique_ptr<sound::Player> player_;                 ///< the game as heard; none: silence
    trace::FallListener* fallListener_ = nullptr;           ///< who watches the fall timer; not owned
    bool focusPending_ = false;                             ///< the window takes the focus once the handler is over
    std::function<void(const jeu::Choice&)> keepChoice_;    ///< keeps a choice for the next runs; none: kept nowhere
    PupilKeeper* keeper_ = nullptr;                         ///< keeps the pupils' progress; none: kept nowhere
    jeu::Progress* pupil_ = nullptr;                        ///< the progress of the pupil named; none: nobody
};

/// The program's one window, while it exists.
extern TForm1* Form1;
