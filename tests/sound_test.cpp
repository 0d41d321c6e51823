// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sounds: short, placed where the brick is, and each its own.
#include "sound/synth.h"

#include "game/jeu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using jeu::Cue;
using jeu::Sound;

double seconds(const sound::Samples& s)
{
    return static_cast<double>(s.size() / 2) / sound::kRate;
}

/// The energy of one side of `s`: 0 left, 1 right.
double energy(const sound::Samples& s, int side)
{
    double sum = 0;
    for (std::size_t i = static_cast<std::size_t>(side); i < s.size(); i += 2)
        sum += double(s[i]) * s[i];
    return sum;
}

struct Length {
    Sound sound;
    double atMost; ///< seconds
};

TEST(Sounds, AreShortAndWithinRange)
{
    const Length table[] = {{Sound::Launch, 0.25}, {Sound::Step, 0.1}, {Sound::Move, 0.1}, {Sound::Hit, 0.25},
                            {Sound::Miss, 0.25}, {Sound::Warning, 0.25}, {Sound::Loss, 1.0},
                            {Sound::Bravo, 0.6}};
    for (const auto& [what, atMost] : table) {
        const sound::Samples s = sound::Render({.sound = what, .column = 3, .stepsLeft = 5});
        EXPECT_GT(seconds(s), 0.02) << int(what);
        EXPECT_LE(seconds(s), atMost) << int(what);
        for (float v : s)
            ASSERT_LE(std::abs(v), 1.0f) << int(what);
        // No click at either end: the first and last samples are silent.
        EXPECT_EQ(s.front(), 0.0f) << int(what);
        EXPECT_NEAR(s.back(), 0.0f, 1e-6) << int(what);
    }
}

TEST(Sounds, PanAtConstantPowerFromLeftToRight)
{
    double previousRight = -1;
    for (int column = 1; column <= jeu::kColumns; ++column) {
        const sound::Gains g = sound::Pan(column);
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 1.0, 1e-6) << column;
        EXPECT_GT(g.right, previousRight) << column;
        previousRight = g.right;
    }
    EXPECT_NEAR(sound::Pan(1).right, 0.0, 1e-6);
    EXPECT_NEAR(sound::Pan(5).left, 0.0, 1e-6);
    EXPECT_NEAR(sound::Pan(3).left, sound::Pan(3).right, 1e-6);
}

TEST(Sounds, AHitOnTheFirstColumnIsHeardOnTheLeftOnly)
{
    const sound::Samples left = sound::Render({.sound = Sound::Hit, .column = 1});
    const sound::Samples right = sound::Render({.sound = Sound::Hit, .column = 5});
    EXPECT_GT(energy(left, 0), 1.0);
    EXPECT_LT(energy(left, 1), 1e-12 * energy(left, 0));
    EXPECT_LT(energy(right, 0), 1e-12 * energy(right, 1));
    EXPECT_NEAR(energy(right, 1), energy(left, 0), 1e-3 * energy(left, 0));
}

TEST(Sounds, TheStepSinksWithTheBrick)
{
    for (int left = 1; left <= 10; ++left)
        EXPECT_GT(sound::StepPitch(left), sound::StepPitch(left - 1)) << left;
    // A step low on the board is heard as another pitch than one high up: different samples.
    EXPECT_NE(sound::Render({.sound = Sound::Step, .stepsLeft = 0}), sound::Render({.sound = Sound::Step, .stepsLeft = 9}));
}

TEST(Sounds, EachSoundIsItsOwn)
{
    std::set<sound::Samples> seen;
    for (Sound s : {Sound::Launch, Sound::Step, Sound::Move, Sound::Hit, Sound::Miss, Sound::Warning, Sound::Loss,
                    Sound::Bravo})
        EXPECT_TRUE(seen.insert(sound::Render({.sound = s})).second) << int(s);
}

} // namespace
