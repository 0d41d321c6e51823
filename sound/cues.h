// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/window_ops.h"

#include <cstdint>

namespace sound {

/// The game's sounds: few enough for a player to tell apart, and the hit and the miss unmistakable.
enum class Sound : std::uint8_t {
    Launch,  ///< a new brick enters
    Step,    ///< the brick falls one step; its pitch tells how far it has left to fall
    Move,    ///< the brick moves one column
    Hit,     ///< the brick landed on its square
    Miss,    ///< the brick landed elsewhere
    Warning, ///< one miss left
    Loss,    ///< the game is lost
    Bravo,   ///< a practice round is won: every reviewed square hit
};

/// A sound as the game plays it: placed at the brick's column, left to right.
struct Cue {
    Sound sound = Sound::Launch; ///< which sound
    int column = 3;              ///< where it sounds, 1 (left) to 5 (right)
    int stepsLeft = 0;           ///< Step: the fall steps left before the landing, 0..10
    friend bool operator==(const Cue&, const Cue&) = default;
};

/// The sound `event` makes: every event of the game is heard.
Cue CueFor(const jeu::Event& event);

} // namespace sound
