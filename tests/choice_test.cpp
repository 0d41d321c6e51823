// SPDX-License-Identifier: GPL-3.0-or-later
// What a game practises, as chosen: a range of numbers that holds for the whole game, and how the
// brick falls (faster and faster, steadily, or by the player's key alone). With nothing chosen, the
// game is the one the other rules tests play.
#include "tests/rules_fixture.h"

#include <set>

using namespace jeu;
using testing_support::BoardIsSound;
using testing_support::RulesTest;

namespace {

/// The numbers on the board now.
std::set<int> board()
{
    std::set<int> numbers;
    for (int i = 1; i <= kColumns; ++i)
        numbers.insert(Slots[i].Number);
    return numbers;
}

} // namespace

struct RangeRow {
    int first;
    int last;
};

class RangeTest : public RulesTest, public ::testing::WithParamInterface<RangeRow> {};

TEST_P(RangeTest, EveryBrickAndPanelOfAGameComeFromTheRangeChosen)
{
    const auto [first, last] = GetParam();
    chosen.squares = {first, last};
    std::set<int> bricks, panels;
    newGame();
    for (int landing = 0; landing < 400; ++landing) {
        ASSERT_TRUE(BoardIsSound(win));
        for (int n : board()) {
            ASSERT_GE(n, first);
            ASSERT_LE(n, last);
            panels.insert(n);
        }
        // The brick's own square is on the board, among five different ones.
        ASSERT_EQ(Slots[TargetSlot].Square, TargetSquare);
        ASSERT_EQ(win.brickCaption, Formula(Slots[TargetSlot].Number));
        bricks.insert(Slots[TargetSlot].Number);
        if (landing % 3 == 2 && Misses < kLosingMiss - 1)
            miss();
        else
            hit();
    }
    // Past many widenings of the game's own numbers: the range holds.
    EXPECT_GE(Score, 260);
    EXPECT_EQ(FirstNumber, first);
    EXPECT_EQ(NumberRange, last - first + 1);
    // Each number of a small range is drawn, and nothing outside it.
    if (last - first < 20) {
        EXPECT_EQ(static_cast<int>(panels.size()), last - first + 1);
        EXPECT_EQ(static_cast<int>(bricks.size()), last - first + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest,
                         ::testing::Values(RangeRow{2, 6}, RangeRow{2, 12}, RangeRow{11, 20}, RangeRow{13, 19},
                                           RangeRow{2, 255}, RangeRow{200, 255}, RangeRow{251, 255}));

TEST_F(RulesTest, AChosenRangeNeverWidensUpToTheScoreCeiling)
{
    chosen.squares = {11, 20};
    newGame();
    while (Score < kHighestScore) {
        hit();
        if (Score % 1000 == 0) {
            ASSERT_TRUE(BoardIsSound(win)) << "at score " << Score;
        }
    }
    hit();  // past the ceiling
    EXPECT_EQ(NumberRange, 10);
    EXPECT_EQ(FirstNumber, 11);
    EXPECT_TRUE(BoardIsSound(win));
    // Its fall followed the game's own pace all the same, down to the fastest.
    EXPECT_EQ(win.interval, kFastestInterval);
}

struct UnplayableRow {
    int first;
    int last;
};

class UnplayableRangeTest : public RulesTest, public ::testing::WithParamInterface<UnplayableRow> {};

TEST_P(UnplayableRangeTest, IsPlayedAsTheGamesOwnNumbers)
{
    EXPECT_FALSE(Playable(GetParam().first, GetParam().last));
    chosen.squares = {GetParam().first, GetParam().last};
    newGame();
    EXPECT_FALSE(Practised.squares.chosen());
    EXPECT_EQ(FirstNumber, 2);
    EXPECT_EQ(NumberRange, kStartRange);
    EXPECT_TRUE(BoardIsSound(win));
}

INSTANTIATE_TEST_SUITE_P(Ranges, UnplayableRangeTest,
                         ::testing::Values(UnplayableRow{20, 11}, UnplayableRow{2, 5}, UnplayableRow{1, 10},
                                           UnplayableRow{300, 400}, UnplayableRow{252, 256}, UnplayableRow{-3, 8}));

TEST(Playable, TakesFromTwoToTwoHundredFiftyFiveAndAtLeastFiveNumbers)
{
    EXPECT_TRUE(Playable(2, 6));
    EXPECT_TRUE(Playable(251, 255));
    EXPECT_TRUE(Playable(2, 255));
    EXPECT_FALSE(Playable(2, 5));
    EXPECT_FALSE(Playable(1, 6));
    EXPECT_FALSE(Playable(251, 256));
}

TEST_F(RulesTest, AFallByTheKeyStartsNoTimerAndEachDropIsAStep)
{
    chosen.fall = Fall::Key;
    newGame();
    EXPECT_EQ(win.chronoStarts, 0);
    EXPECT_FALSE(win.chronoRunning);
    // Each drop one step, the timer never started, through landings, hits and misses.
    Drop();
    EXPECT_EQ(win.top, kEntryTop + kStepHeight);
    const int score = Score;
    hit();
    EXPECT_EQ(Score, score + 1);
    EXPECT_EQ(win.top, kEntryTop);
    miss();
    EXPECT_EQ(Misses, 1);
    for (int i = 0; i < 30; ++i)
        hit();
    EXPECT_EQ(win.chronoStarts, 0);
    EXPECT_FALSE(win.chronoRunning);
    // A held Down: one step a press, down to the landing.
    for (int press = 0; press < StepsLeft(kEntryTop); ++press)
        Drop();
    EXPECT_EQ(win.top, kLowestTop);
    Drop();
    EXPECT_EQ(win.top, kEntryTop);  // landed, and the next brick waits at the top
    EXPECT_EQ(win.chronoStarts, 0);
}

TEST_F(RulesTest, ASteadyFallNeverSpeedsUp)
{
    chosen.fall = Fall::Steady;
    newGame();
    win.interval = -1;  // any telling of the interval would show
    while (Score < 1000)
        hit();
    EXPECT_EQ(win.interval, -1);
    EXPECT_EQ(NumberRange, PaceAt(1000).range);  // the game's own numbers still widen
    EXPECT_TRUE(win.chronoRunning);
}

struct FallRow {
    Fall fall;
    int score;
    int interval;
};

class FallPaceTest : public RulesTest, public ::testing::WithParamInterface<FallRow> {};

TEST_P(FallPaceTest, TheFallFollowsItsChoiceAsTheScoreGrows)
{
    chosen = {.squares = {11, 20}, .fall = GetParam().fall};
    newGame();
    while (Score < GetParam().score)
        hit();
    EXPECT_EQ(win.interval, GetParam().interval);
    EXPECT_EQ(NumberRange, 10);
}

INSTANTIATE_TEST_SUITE_P(Rows, FallPaceTest,
                         ::testing::Values(FallRow{Fall::Ramp, 239, 1000}, FallRow{Fall::Ramp, 240, 900},
                                           FallRow{Fall::Ramp, 400, 100}, FallRow{Fall::Steady, 240, 1000},
                                           FallRow{Fall::Steady, 400, 1000}));

TEST_F(RulesTest, AChoiceHoldsFromTheNextGameNotTheOneInPlay)
{
    newGame();
    chosen = {.squares = {30, 40}, .fall = Fall::Key};
    for (int i = 0; i < 5; ++i) {
        hit();
        for (int n : board())
            ASSERT_LE(n, 10);
    }
    EXPECT_TRUE(win.chronoRunning);
    EXPECT_EQ(Practised, Choice{});
    while (Misses < kLosingMiss)  // "Nouvelle partie" shows again at the loss
        miss();
    newGame();
    EXPECT_EQ(Practised, chosen);
    for (int n : board()) {
        EXPECT_GE(n, 30);
        EXPECT_LE(n, 40);
    }
    EXPECT_FALSE(win.chronoRunning);
}

TEST_F(RulesTest, APracticeRoundAfterAGameInAChosenRangeStaysInIt)
{
    chosen = {.squares = {13, 19}, .fall = Fall::Steady};
    newGame();
    for (int i = 0; i < 25; ++i)
        hit();
    while (Misses < kLosingMiss)
        miss();
    ASSERT_FALSE(Missed.empty());
    chosen = {};  // changed after the loss: the round goes on with the lost game's
    NewPractice();
    while (!PracticeWon()) {
        ASSERT_TRUE(BoardIsSound(win));
        for (int n : board()) {
            ASSERT_GE(n, 13);
            ASSERT_LE(n, 19);
        }
        hit();
    }
    EXPECT_EQ(Practised.fall, Fall::Steady);
}
