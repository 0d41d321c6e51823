// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/jeu.h"

#include <algorithm>
#include <string>

// Rules that hold between any two events of a game, shared by the tests, the soak and the fuzzer.
namespace testing_support {

/// Why the board breaks its rules, or empty: once a game has started, five different numbers in
/// FirstNumber..FirstNumber+NumberRange-1 (within a chosen range, if one is played), each with its
/// exact square.
inline std::string BoardFault()
{
    if (!jeu::GameStarted())
        return {};
    if (!jeu::AllDistinct())
        return "two slots hold the same number";
    for (int i = 1; i <= jeu::kColumns; ++i) {
        const jeu::TSlot& s = jeu::Slots[i];
        const int lowest = jeu::FirstNumber, highest = jeu::FirstNumber + jeu::NumberRange - 1;
        if (s.Number < lowest || s.Number > highest)
            return "slot " + std::to_string(i) + " holds " + std::to_string(s.Number) + ", outside " +
                   std::to_string(lowest) + ".." + std::to_string(highest);
        const jeu::Squares& chosen = jeu::Practised.squares;
        if (chosen.chosen() && (s.Number < chosen.first || s.Number > chosen.last))
            return "slot " + std::to_string(i) + " holds " + std::to_string(s.Number) + ", outside the range chosen, " +
                   std::to_string(chosen.first) + ".." + std::to_string(chosen.last);
        if (s.Square != s.Number * s.Number)
            return "slot " + std::to_string(i) + ": square " + std::to_string(s.Square) + " is not " +
                   std::to_string(s.Number) + "²";
    }
    return {};
}

/// The play area's fill after the misses of the game so far: white, or the shade of the last miss.
inline jeu::Rgb ExpectedFill()
{
    return jeu::Misses == 0 ? jeu::kClearFill : jeu::ShadeColors[jeu::Misses];
}

/// What a window shows of the game, as the invariants read it.
struct Seen {
    int brickLeft = 0;          ///< the brick's Left
    int brickTop = 0;           ///< the brick's Top
    bool brickShown = false;    ///< the brick is in sight
    jeu::Rgb fill;              ///< the play area's fill
    bool chronoRunning = false; ///< the fall timer runs
    bool alerteRunning = false; ///< the warning blinks
    bool warningShown = false;  ///< the warning's text is in sight
    bool lossShown = false;     ///< "Perdu !" is in sight
    bool newGameShown = false;  ///< "Nouvelle partie" is in sight
    bool helpShown = false;     ///< the explanations are in sight (they hold the fall)
    bool reviewShown = false;   ///< the squares to review are in sight
    bool practiceShown = false; ///< "Revoir ces carrés" is in sight
    bool wonShown = false;      ///< "Bravo !" is in sight
    int roundSize = 0;          ///< how many squares the practice round in progress began with
};

/// Why what the window shows breaks the game's rules, or empty: the board, the misses and their shade,
/// the brick on a column and a step, the timers and texts of each state (before the first game, in
/// play, by its timer or by the key alone, lost, a practice round won), the practice brick among the squares still to hit and each hit
/// taking one off the round, and the warning exactly at the ninth miss.
inline std::string StateFault(const Seen& s)
{
    if (std::string fault = BoardFault(); !fault.empty())
        return fault;
    if (jeu::Misses > jeu::kLosingMiss)
        return "more than " + std::to_string(jeu::kLosingMiss) + " misses";
    if (!(s.fill == ExpectedFill()))
        return "the play area's shade is wrong after " + std::to_string(jeu::Misses) + " misses";
    if (s.brickLeft < jeu::kFirstColumnLeft || s.brickLeft > jeu::kLastColumnLeft ||
        (s.brickLeft - jeu::kFirstColumnLeft) % jeu::kColumnPitch != 0)
        return "the brick's Left is " + std::to_string(s.brickLeft) + ", off the columns";
    if (s.brickTop < jeu::kEntryTop || s.brickTop > jeu::kLowestTop || (s.brickTop - jeu::kEntryTop) % jeu::kStepHeight != 0)
        return "the brick's Top is " + std::to_string(s.brickTop) + ", off the steps";
    const bool started = jeu::GameStarted();
    const bool lost = jeu::Misses >= jeu::kLosingMiss;
    const bool won = jeu::PracticeWon();
    if (!started) {
        if (s.chronoRunning || s.alerteRunning || s.brickShown || !s.newGameShown || s.lossShown)
            return "before the first game something is running or shown";
        if (s.reviewShown || s.practiceShown || s.wonShown)
            return "before the first game a review or a round's end shows";
    } else if (lost) {
        if (s.chronoRunning || s.alerteRunning)
            return "a timer runs after the loss";
        if (!s.lossShown || !s.newGameShown || s.warningShown || s.wonShown)
            return "the loss does not show as lost";
        if (!s.reviewShown || !s.practiceShown || jeu::Missed.empty())
            return "the loss does not show its review and the way to practise it";
    } else if (won) {
        if (s.chronoRunning || s.alerteRunning)
            return "a timer runs after the practice round was won";
        if (!s.wonShown || !s.newGameShown || s.lossShown || s.warningShown || s.practiceShown || s.reviewShown)
            return "the round won does not show \"Bravo !\" and \"Nouvelle partie\" alone";
    } else {
        // A game falls by its timer, but while the explanations hold it; one that falls by the key
        // alone has no timer running at all.
        if (jeu::Practised.fall == jeu::Fall::Key) {
            if (s.chronoRunning)
                return "the fall timer runs in a game that falls by the key alone";
        } else if (!s.helpShown && !s.chronoRunning) {
            return "a game in play does not fall";
        }
        if (s.newGameShown || s.lossShown || s.wonShown || s.practiceShown || s.reviewShown)
            return "a game in play shows the end of a game";
    }
    if (started && jeu::Practising) {
        if (!won && std::find(jeu::PracticeLeft.begin(), jeu::PracticeLeft.end(), jeu::Slots[jeu::TargetSlot].Number) ==
                        jeu::PracticeLeft.end())
            return "the practice brick shows " + std::to_string(jeu::Slots[jeu::TargetSlot].Number) +
                   ", which is not among the squares still to hit";
        if (jeu::Score + static_cast<int>(jeu::PracticeLeft.size()) != s.roundSize)
            return "the round of " + std::to_string(s.roundSize) + " squares has " + std::to_string(jeu::Score) +
                   " hits and " + std::to_string(jeu::PracticeLeft.size()) + " squares left";
    }
    if (s.alerteRunning != (started && jeu::Misses == jeu::kWarningMiss && !won))
        return "the warning blinks outside the ninth-miss state, or not in it";
    if (s.warningShown && !s.alerteRunning)
        return "the warning shows while it does not blink";
    return {};
}

} // namespace testing_support
