// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sounds: short, placed where the brick is, each its own, and played in the order a
// player can follow.
#include "sound/player.h"
#include "sound/synth.h"
#include "tests/recording_speaker.h"

#include "game/jeu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using sound::Cue;
using sound::Sound;
using Kind = jeu::Event::Kind;
using testing_support::Played;
using testing_support::RecordingSpeaker;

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
        EXPECT_EQ(sound::Frames({.sound = what, .column = 3, .stepsLeft = 5}), static_cast<int>(s.size() / 2))
            << int(what);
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
    // A step low on the board is heard as another pitch than one high up: different samples, however
    // often each was made before, and the same each time.
    for (int round = 0; round < 2; ++round) {
        std::set<sound::Samples> steps;
        for (int left = 0; left <= 10; ++left)
            EXPECT_TRUE(steps.insert(sound::Render({.sound = Sound::Step, .stepsLeft = left})).second) << left;
        EXPECT_EQ(sound::Render({.sound = Sound::Step, .column = 5, .stepsLeft = 3}),
                  sound::Render({.sound = Sound::Step, .column = 5, .stepsLeft = 3}));
        EXPECT_NE(sound::Render({.sound = Sound::Step, .column = 1, .stepsLeft = 3}),
                  sound::Render({.sound = Sound::Step, .column = 5, .stepsLeft = 3}))
            << "placed where the brick is";
    }
}

TEST(Sounds, EachSoundIsItsOwn)
{
    // However often each was made before: the second round is made of what the first kept.
    for (int round = 0; round < 2; ++round) {
        std::set<sound::Samples> seen;
        for (Sound s : {Sound::Launch, Sound::Step, Sound::Move, Sound::Hit, Sound::Miss, Sound::Warning, Sound::Loss,
                        Sound::Bravo})
            EXPECT_TRUE(seen.insert(sound::Render({.sound = s})).second) << int(s) << " in round " << round;
        EXPECT_EQ(sound::Render({.sound = Sound::Hit, .column = 2}), sound::Render({.sound = Sound::Hit, .column = 2}));
    }
}

// Every event of a game makes its own sound, at the column where it happens.
TEST(Sounds, EachEventSoundsAtItsColumn)
{
    const std::pair<jeu::Event, Cue> table[] = {
        {{.kind = Kind::Launched, .number = 7, .column = 3, .square = 49}, {.sound = Sound::Launch, .column = 3}},
        {{.kind = Kind::Fell, .column = 2, .count = 4}, {.sound = Sound::Step, .column = 2, .stepsLeft = 4}},
        {{.kind = Kind::Moved, .column = 5, .square = 16}, {.sound = Sound::Move, .column = 5}},
        {{.kind = Kind::Hit, .column = 1, .count = 12}, {.sound = Sound::Hit, .column = 1}},
        {{.kind = Kind::Missed, .column = 4, .count = 2}, {.sound = Sound::Miss, .column = 4}},
        {{.kind = Kind::Warned, .column = 2}, {.sound = Sound::Warning, .column = 2}},
        {{.kind = Kind::Lost, .column = 5}, {.sound = Sound::Loss, .column = 5}},
        {{.kind = Kind::Won, .column = 3}, {.sound = Sound::Bravo, .column = 3}},
    };
    for (const auto& [event, cue] : table)
        EXPECT_EQ(sound::CueFor(event), cue) << "event kind " << static_cast<int>(event.kind);
}

/// A player on a recording speaker, with a clock the test moves.
class PlayerTest : public testing::Test {
protected:
    std::vector<Played> played;
    std::vector<bool> kept;
    sound::Player::Clock::time_point now{std::chrono::seconds(100)};
    sound::Player player{std::make_unique<RecordingSpeaker>(played), true, [this](bool on) { kept.push_back(on); }};

    PlayerTest()
    {
        player.setClock([this] { return now; });
    }
    void after(int ms) { now += std::chrono::milliseconds(ms); }
    static int frames(Sound s) { return sound::Frames({.sound = s}); }
};

TEST_F(PlayerTest, StepsAndMovesSoundAtOnceAndOutcomesOneAfterTheOther)
{
    player.hear({.kind = Kind::Launched, .column = 3});
    player.hear({.kind = Kind::Moved, .column = 2});
    player.hear({.kind = Kind::Fell, .column = 2, .count = 9});
    after(10);
    player.hear({.kind = Kind::Hit, .column = 2});
    player.hear({.kind = Kind::Launched, .column = 3});
    ASSERT_EQ(played.size(), 5u);
    EXPECT_EQ(played[0].delay, 0);
    EXPECT_EQ(played[1].delay, 0) << "a move waits for nothing";
    EXPECT_EQ(played[2].delay, 0) << "a step waits for nothing";
    // The hit waits for the first launch to end, 10 ms of which have gone; the next launch for the hit.
    const int tenMs = sound::kRate / 100;
    EXPECT_EQ(played[3].delay, frames(Sound::Launch) - tenMs);
    EXPECT_EQ(played[4].delay, played[3].delay + frames(Sound::Hit));
    // Once they have all been heard, the next outcome sounds at once.
    after(2000);
    player.hear({.kind = Kind::Missed, .column = 4});
    EXPECT_EQ(played.back().delay, 0);
    EXPECT_EQ(played.back().cue, (Cue{.sound = Sound::Miss, .column = 4}));
}

TEST_F(PlayerTest, OffPlaysNothingAndEachChangeIsKept)
{
    EXPECT_FALSE(player.toggle());
    player.hear({.kind = Kind::Launched, .column = 3});
    player.hear({.kind = Kind::Hit, .column = 3});
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(player.toggle());
    player.hear({.kind = Kind::Launched, .column = 3});
    ASSERT_EQ(played.size(), 1u);
    // Nothing heard while off holds the next sound back.
    EXPECT_EQ(played[0].delay, 0);
    EXPECT_EQ(kept, (std::vector<bool>{false, true}));
}

TEST(Player, WithoutASpeakerKeepsTheSwitch)
{
    sound::Player player(nullptr, false);
    player.hear({.kind = Kind::Hit, .column = 1});
    EXPECT_TRUE(player.toggle());
    EXPECT_TRUE(player.on());
}

} // namespace
