// SPDX-License-Identifier: GPL-3.0-or-later
// What a player takes away from a lost game: the squares missed, reviewed at the loss, and a practice
// round of them alone, played by calls against a recording window.
#include "tests/rules_fixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace jeu;
using testing_support::BoardIsSound;
using testing_support::RulesTest;

namespace {

/// The record a game should leave: each number missed once, by increasing number, with its square.
std::vector<MissedSquare> reviewOf(const std::set<int>& numbers)
{
    std::vector<MissedSquare> review;
    for (int n : numbers)
        review.push_back({static_cast<std::int16_t>(n), static_cast<std::uint16_t>(n * n)});
    return review;
}

class ReviewTest : public RulesTest {
protected:
    /// The number the brick in play shows.
    int brickNumber() const { return Slots[TargetSlot].Number; }

    /// Plays a game to its loss, missing the bricks whose number `missIt` picks and hitting the others;
    /// returns the numbers of the bricks missed, each as often as it was missed.
    template <typename Pick>
    std::multiset<int> loseMissing(Pick missIt)
    {
        std::multiset<int> missed;
        newGame();
        win.reviewsShown = 0;
        for (int bricks = 0; Misses < kLosingMiss; ++bricks) {
            if (bricks > 20000) {
                ADD_FAILURE() << "the game does not end";
                break;
            }
            if (missIt(brickNumber())) {
                missed.insert(brickNumber());
                EXPECT_EQ(win.reviewsShown, 0) << "a review shows during the game";
                miss();
            } else {
                hit();
            }
        }
        return missed;
    }

    /// "Revoir ces carrés": the three operations in the order the button runs them.
    void practise() { NewPractice(); }
};

// ---- The record of a game's misses ----

struct RecordRow {
    const char* name;
    std::uint64_t seed;
    std::set<int> missedNumbers; ///< the bricks that are missed; every other brick is hit
};

class RecordTest : public ReviewTest, public ::testing::WithParamInterface<RecordRow> {};

TEST_P(RecordTest, AtTheLossTheReviewHoldsEachMissedNumberOnceByIncreasingNumber)
{
    RandSeed(GetParam().seed);
    const std::set<int>& wanted = GetParam().missedNumbers;
    const std::multiset<int> missed = loseMissing([&](int n) { return wanted.count(n) > 0; });
    const std::set<int> distinct(missed.begin(), missed.end());
    ASSERT_EQ(missed.size(), 10u);
    ASSERT_LT(distinct.size(), missed.size()) << "the case should miss a number more than once";
    EXPECT_EQ(Missed, reviewOf(distinct));
    EXPECT_EQ(win.review, reviewOf(distinct));
    EXPECT_EQ(win.reviewsShown, 1);
    EXPECT_TRUE(win.practiceShown);
    EXPECT_TRUE(win.lossShown);
}

INSTANTIATE_TEST_SUITE_P(
    Games, RecordTest,
    ::testing::Values(RecordRow{"FourSevenAndNine", 7, {4, 7, 9}}, RecordRow{"OneNumberTenTimes", 11, {5}},
                      RecordRow{"EveryNumber", 3, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      RecordRow{"TheTwoEnds", 5, {2, 10}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReviewTest, ASquareBeyondTheStartingNumbersIsReviewedWithItsSquare)
{
    // A long game reaches numbers past 10: the review holds them with their exact squares.
    RandSeed(42);
    const std::multiset<int> missed = loseMissing([&](int n) { return Score >= 300 && n > 20; });
    ASSERT_FALSE(missed.empty());
    const std::set<int> distinct(missed.begin(), missed.end());
    EXPECT_EQ(Missed, reviewOf(distinct));
    EXPECT_GT(Missed.back().Number, 20);
}

TEST_F(ReviewTest, ANewGameClearsTheRecordAndHidesTheReview)
{
    loseMissing([](int) { return true; });
    ASSERT_FALSE(Missed.empty());
    newGame();
    EXPECT_TRUE(Missed.empty());
    EXPECT_TRUE(win.review.empty());
    EXPECT_FALSE(win.practiceShown);
    EXPECT_FALSE(win.wonShown);
    // The next loss reviews that game's misses alone.
    const std::set<int> before{brickNumber()};
    miss();
    EXPECT_EQ(Missed, reviewOf(before));
}

// ---- A practice round ----

TEST_F(ReviewTest, APracticeRoundShowsOnlyTheReviewedNumbersAndEndsAfterAHitOnEach)
{
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        RandSeed(seed);
        loseMissing([](int n) { return n % 2 == 1; });
        const std::vector<MissedSquare> reviewed = Missed;
        const std::uint8_t range = NumberRange;
        practise();
        EXPECT_FALSE(win.lossShown);
        EXPECT_FALSE(win.newGameShown);
        EXPECT_FALSE(win.practiceShown);
        EXPECT_TRUE(win.review.empty());
        EXPECT_EQ(Score, 0);
        EXPECT_EQ(Misses, 0);
        EXPECT_EQ(win.fill, kClearFill);
        EXPECT_EQ(win.interval, kStartInterval);
        std::set<int> toHit;
        for (const MissedSquare& m : reviewed)
            toHit.insert(m.Number);
        for (std::size_t hits = 1; hits <= reviewed.size(); ++hits) {
            ASSERT_TRUE(toHit.count(brickNumber())) << "brick " << brickNumber() << " is not one still to hit";
            ASSERT_TRUE(BoardIsSound(win));
            EXPECT_EQ(NumberRange, range);
            EXPECT_EQ(win.brickCaption, Formula(brickNumber()));
            EXPECT_EQ(win.panels[Slots[TargetSlot].Panel.id], std::to_string(brickNumber() * brickNumber()));
            toHit.erase(brickNumber());
            EXPECT_FALSE(win.wonShown);
            hit();
            EXPECT_EQ(Score, hits);
            EXPECT_EQ(win.scoreText, std::to_string(hits));
        }
        // Every square hit: "Bravo !", "Nouvelle partie", and nothing falls any more.
        EXPECT_TRUE(win.wonShown);
        EXPECT_TRUE(win.newGameShown);
        EXPECT_FALSE(win.practiceShown);
        EXPECT_FALSE(win.lossShown);
        EXPECT_FALSE(win.chronoRunning);
        EXPECT_FALSE(GameInPlay());
        EXPECT_EQ(win.events.back().kind, Event::Kind::Won);
        EXPECT_EQ(win.events.back().column, kEntryColumn);
        const int writes = win.writes;
        Drop();
        FallStep();
        EXPECT_EQ(win.writes, writes);
    }
}

TEST_F(ReviewTest, AMissedNumberComesBackButNotTwiceInARowWhileOthersAreLeft)
{
    std::map<int, int> comebacks;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        RandSeed(seed);
        loseMissing([](int n) { return n >= 4 && n <= 8; });
        ASSERT_GE(Missed.size(), 2u);
        std::set<int> left;
        for (const MissedSquare& m : Missed)
            left.insert(m.Number);
        practise();
        // Miss each number once, then hit it when it comes back: the round ends only once each has.
        std::set<int> missedOnce;
        int previous = 0;
        for (int bricks = 0; GameInPlay(); ++bricks) {
            ASSERT_LT(bricks, 100) << "the round does not end";
            const int n = brickNumber();
            ASSERT_TRUE(left.count(n)) << n;
            if (left.size() > 1) {
                ASSERT_NE(n, previous) << "the same number twice in a row while others are left";
            }
            previous = n;
            if (missedOnce.insert(n).second && Misses < kWarningMiss) {
                miss();
                ++comebacks[n];
                ASSERT_TRUE(Missed.end() != std::find_if(Missed.begin(), Missed.end(),
                                                         [n](const MissedSquare& m) { return m.Number == n; }));
            } else {
                hit();
                left.erase(n);
            }
        }
        EXPECT_TRUE(left.empty());
        EXPECT_TRUE(win.wonShown);
    }
    EXPECT_GE(comebacks.size(), 3u);
}

TEST_F(ReviewTest, ThePanelsComeFromTheRangeTheGameWasLostAt)
{
    // A game lost late, with wide numbers and a fast fall: the round draws from the same numbers, at
    // the starting pace, and keeps them however many it hits.
    RandSeed(9);
    const std::multiset<int> missed = loseMissing([&](int) { return Score >= 260; });
    ASSERT_EQ(NumberRange, 22);
    ASSERT_EQ(win.interval, 800);
    practise();
    EXPECT_EQ(NumberRange, 22);
    EXPECT_EQ(win.interval, kStartInterval);
    int widest = 0;
    for (int bricks = 0; GameInPlay(); ++bricks) {
        ASSERT_LT(bricks, 100) << "the round does not end";
        ASSERT_TRUE(BoardIsSound(win));
        for (int i = 1; i <= kColumns; ++i)
            widest = std::max<int>(widest, Slots[i].Number);
        hit();
        EXPECT_EQ(NumberRange, 22);
        EXPECT_EQ(win.interval, kStartInterval);
    }
    EXPECT_GT(widest, 11);
    EXPECT_EQ(Score, std::set<int>(missed.begin(), missed.end()).size());
}

TEST_F(ReviewTest, ARoundLostAtTheTenthMissReviewsTheRoundsOwnMisses)
{
    RandSeed(17);
    loseMissing([](int n) { return n == 3 || n == 6 || n == 8; });
    practise();
    std::set<int> missedInRound;
    while (Misses < kLosingMiss) {
        missedInRound.insert(brickNumber());
        miss();
        EXPECT_EQ(win.alerteRunning, Misses == kWarningMiss);
    }
    EXPECT_TRUE(win.lossShown);
    EXPECT_TRUE(win.newGameShown);
    EXPECT_TRUE(win.practiceShown);
    EXPECT_FALSE(win.alerteRunning);
    EXPECT_FALSE(win.chronoRunning);
    EXPECT_EQ(win.fill, kLossFill);
    EXPECT_EQ(Missed, reviewOf(missedInRound));
    EXPECT_EQ(win.review, Missed);
    // The round's own review can be practised again.
    practise();
    EXPECT_TRUE(GameInPlay());
    EXPECT_TRUE(missedInRound.count(brickNumber()));
}

TEST_F(ReviewTest, AWonRoundStopsTheWarning)
{
    // Nine misses in the round, then the last square hit: the warning stops with the round.
    RandSeed(23);
    loseMissing([](int n) { return n == 5; });
    ASSERT_EQ(Missed.size(), 1u);
    practise();
    for (int k = 0; k < kWarningMiss; ++k)
        miss();
    ASSERT_TRUE(win.alerteRunning);
    win.warningShown = true;
    hit();
    EXPECT_TRUE(win.wonShown);
    EXPECT_FALSE(win.alerteRunning);
    EXPECT_FALSE(win.warningShown);
    EXPECT_EQ(Score, 1);
}

TEST_F(ReviewTest, WithNothingToReviewThereIsNoRound)
{
    // Before any game, and after a new game, the record is empty: the round does not start.
    InitPractice();
    EXPECT_FALSE(Practising);
    EXPECT_FALSE(GameStarted());
    newGame();
    const int writes = win.writes;
    InitPractice();
    EXPECT_FALSE(Practising);
    EXPECT_EQ(win.writes, writes);
}

TEST_F(ReviewTest, ANewGameAfterARoundIsAGameAgain)
{
    RandSeed(31);
    loseMissing([](int n) { return n == 4; });
    practise();
    hit();
    ASSERT_TRUE(win.wonShown);
    newGame();
    EXPECT_FALSE(Practising);
    EXPECT_FALSE(win.wonShown);
    EXPECT_EQ(NumberRange, kStartRange);
    // Its bricks come from the whole range again: over a few hits, more than the one reviewed number.
    std::set<int> seen;
    for (int i = 0; i < 30; ++i) {
        seen.insert(brickNumber());
        hit();
    }
    EXPECT_GT(seen.size(), 3u);
}

} // namespace
