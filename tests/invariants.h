// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/jeu.h"

#include <string>

// Rules that hold between any two events of a game, shared by the tests, the soak and the fuzzer.
namespace testing_support {

/// Why the board breaks its rules, or empty: once a game has started, five different numbers in
/// 2..NumberRange+1, each with its exact square.
inline std::string BoardFault()
{
    if (jeu::NumberRange == 0)
        return {};
    if (!jeu::AllDistinct())
        return "two slots hold the same number";
    for (int i = 1; i <= jeu::kColumns; ++i) {
        const jeu::TSlot& s = jeu::Slots[i];
        if (s.Number < 2 || s.Number > jeu::NumberRange + 1)
            return "slot " + std::to_string(i) + " holds " + std::to_string(s.Number) + ", outside 2.." +
                   std::to_string(jeu::NumberRange + 1);
        if (s.Square != s.Number * s.Number)
            return "slot " + std::to_string(i) + ": square " + std::to_string(s.Square) + " is not " +
                   std::to_string(s.Number) + "²";
    }
    return {};
}

/// The play area's fill after the misses of the game so far: white, or the shade of the last miss.
inline jeu::Rgb ExpectedFill()
{
    return jeu::Misses == 0 ? jeu::Rgb{255, 255, 255} : jeu::ShadeColors[jeu::Misses];
}

} // namespace testing_support
