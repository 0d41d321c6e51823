// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/jeu.h"

#include <algorithm>
#include <string>

namespace jeu {

namespace {

// Every reviewed square hit: the round ends as a game does, with "Bravo !" where "Perdu !" would be,
// and nothing more falls. It is told from the middle of the board.
void winPractice()
{
    WindowOps& w = Window();
    w.setWonTextVisible(true);
    w.setNewGameVisible(true);
    w.stopAlerte();
    w.hideWarning();
    w.happened({.kind = Event::Kind::Won, .column = kEntryColumn});
}

// A hit: one point (up to the ceiling), maybe wider numbers and a faster fall, a new number under the
// brick. In a practice round the range and the pace stay, and the number hit leaves the round.
void scoreHit(int column)
{
    WindowOps& w = Window();
    if (Score < kHighestScore) {
        const Pace before = PaceAt(Score);
        ++Score;
        const Pace pace = PaceAt(Score);
        if (!Practising) {
            // A chosen range holds for the whole game; so does a steady fall, and one by the key has no timer.
            if (!Practised.squares.chosen())
                NumberRange = pace.range;
            // Told its interval, a running timer starts its schedule again: it is told only when the pace changes.
            if (Practised.fall == Fall::Ramp && pace.interval != before.interval)
                w.setChronoInterval(pace.interval);
        }
    }
    if (Practising)
        std::erase(PracticeLeft, Slots[TargetSlot].Number);
    if (Progress* pupil = BoundPupil()) {
        pupil->hit(Slots[TargetSlot].Number);
        if (!Practising)  // a practice round's score is not a game's
            pupil->scored(Practised.fall, Score);
    }
    w.setScoreText(std::to_string(Score));
    w.happened({.kind = Event::Kind::Hit, .column = column, .count = Score});
    if (PracticeWon()) {
        winPractice();
        return;
    }
    do {
        DrawSlot(column);
    } while (!AllDistinct());
    LaunchBrick();
}

// Keeps a missed square for the review: once each, by increasing number.
void remember(MissedSquare square)
{
    const auto at = std::lower_bound(Missed.begin(), Missed.end(), square,
                                     [](const MissedSquare& a, const MissedSquare& b) { return a.Number < b.Number; });
    if (at == Missed.end() || at->Number != square.Number)
        Missed.insert(at, square);
}

// A miss: one shade darker, the warning at the ninth, the loss at the tenth, else both slots redrawn.
void scoreMiss(int column)
{
    WindowOps& w = Window();
    ++Misses;
    remember({Slots[TargetSlot].Number, TargetSquare});
    if (Progress* pupil = BoundPupil())
        pupil->missed(Slots[TargetSlot].Number);
    w.setPlayAreaFill(ShadeColors[Misses]);
    w.happened({.kind = Event::Kind::Missed, .column = column, .count = Misses});
    if (Misses == kWarningMiss) {
        w.startAlerte();
        w.happened({.kind = Event::Kind::Warned, .column = column});
    }
    if (Misses >= kLosingMiss) {
        w.setLossTextVisible(true);
        w.setNewGameVisible(true);
        w.setReview(Missed);
        w.setPracticeVisible(true);
        w.stopAlerte();
        w.hideWarning();
        w.happened({.kind = Event::Kind::Lost, .column = column});
        return;
    }
    do {
        DrawSlot(column);
        DrawSlot(TargetSlot);
    } while (!AllDistinct());
    LaunchBrick();
}

} // namespace

bool GameStarted()
{
    return NumberRange != 0;
}

bool GameInPlay()
{
    return GameStarted() && Misses < kLosingMiss && !PracticeWon();
}

namespace {

// One column sideways, `direction` -1 or +1, unless the brick is against that edge. The move is told
// once a game has been started: before, the brick is hidden.
void steer(int direction)
{
    WindowOps& w = Window();
    const int left = w.brickLeft() + direction * kColumnPitch;
    if (left < kFirstColumnLeft || left > kLastColumnLeft)
        return;
    w.setBrickLeft(left);
    if (GameStarted()) {
        const int column = ColumnAt(left);
        w.happened({.kind = Event::Kind::Moved, .column = column, .square = Slots[column].Square});
    }
}

} // namespace

void SteerLeft()
{
    steer(-1);
}

void SteerRight()
{
    steer(+1);
}

void FallStep()
{
    // Before the first game the board is empty, and after a loss the brick lies where it landed:
    // there is nothing to move and nothing to judge.
    if (!GameInPlay())
        return;
    WindowOps& w = Window();
    if (w.brickTop() >= kLandingTop) {
        LandBrick();
        return;
    }
    const int top = w.brickTop() + kStepHeight;
    w.setBrickTop(top);
    w.happened({.kind = Event::Kind::Fell, .column = ColumnAt(w.brickLeft()), .count = StepsLeft(top)});
}

void Drop()
{
    FallStep();
}

void LandBrick()
{
    WindowOps& w = Window();
    w.stopChrono();
    const int column = ColumnAt(w.brickLeft());
    if (Slots[column].Square == TargetSquare)
        scoreHit(column);
    else
        scoreMiss(column);
}

} // namespace jeu
