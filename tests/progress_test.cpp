// SPDX-License-Identifier: GPL-3.0-or-later
// A pupil's progress as the rules keep it: each number's box moves up one at a hit and back to the
// first at a miss; a named pupil's bricks come from the game's numbers weighted by box, never the
// same twice in a row, every number still drawn; what is kept equals what was played; and a game for
// nobody keeps nothing.
#include "tests/rules_fixture.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace jeu;
using testing_support::BoardIsSound;
using testing_support::RulesTest;

namespace {

struct BoxRow {
    const char* name;
    std::string moves; ///< h: a hit, m: a miss, in order
    int box;           ///< the box after them
};

class BoxTest : public ::testing::TestWithParam<BoxRow> {};

TEST_P(BoxTest, AHitMovesUpOneAMissBackToTheFirst)
{
    Progress pupil;
    pupil.today = "2027-01-02";
    EXPECT_EQ(pupil.box(7), 1);  // never met: the first box
    for (char move : GetParam().moves)
        move == 'h' ? pupil.hit(7) : pupil.missed(7);
    EXPECT_EQ(pupil.box(7), GetParam().box);
    EXPECT_EQ(pupil.box(8), 1);  // another number is untouched
}

INSTANTIATE_TEST_SUITE_P(Moves, BoxTest,
                         ::testing::Values(BoxRow{"none", "", 1}, BoxRow{"one_hit", "h", 2},
                                           BoxRow{"four_hits", "hhhh", 5}, BoxRow{"hits_past_the_last", "hhhhhhh", 5},
                                           BoxRow{"a_miss_at_the_last", "hhhhm", 1}, BoxRow{"a_miss_first", "m", 1},
                                           BoxRow{"up_again", "hhhmhh", 3}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WeightedNumber, TheFirstBoxComesSixteenTimesAsOftenAsTheLastAndEveryNumberComes)
{
    // 2..4 in the first box, 5..7 never met (the first box too), 8..10 in the last.
    Progress pupil;
    for (int n = 8; n <= 10; ++n)
        for (int i = 0; i < 4; ++i)
            pupil.hit(n);
    ASSERT_EQ(pupil.box(8), kBoxes);
    RandSeed(20270102);
    std::map<int, int> drawn;
    int last = 0;
    const int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        const int n = WeightedNumber(pupil, 2, 9, last);
        ASSERT_GE(n, 2);
        ASSERT_LE(n, 10);
        ASSERT_NE(n, last) << "the same number twice in a row, at draw " << i;
        ++drawn[n];
        last = n;
    }
    EXPECT_EQ(drawn.size(), 9u);  // every number, the known ones too
    int first = 0, known = 0;
    for (int n = 2; n <= 7; ++n)
        first += drawn[n];
    for (int n = 8; n <= 10; ++n)
        known += drawn[n];
    // Sixteen to one, by number: 6 numbers against 3.
    const double ratio = (first / 6.0) / (known / 3.0);
    EXPECT_GE(ratio, 8.0) << first << " against " << known;
    EXPECT_LE(ratio, 24.0) << first << " against " << known;
}

TEST(WeightedNumber, ASingleNumberIsDrawnEvenAfterItself)
{
    Progress pupil;
    EXPECT_EQ(WeightedNumber(pupil, 12, 1, 12), 12);
}

TEST(Progress, KeepsTheBestScoreOfEachFall)
{
    Progress pupil;
    pupil.scored(Fall::Ramp, 12);
    pupil.scored(Fall::Ramp, 7);
    pupil.scored(Fall::Key, 3);
    EXPECT_EQ(pupil.bestFor(Fall::Ramp), 12);
    EXPECT_EQ(pupil.bestFor(Fall::Steady), 0);
    EXPECT_EQ(pupil.bestFor(Fall::Key), 3);
}

class PupilTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        pupil.today = "2027-01-02";
        BindPupil(&pupil);
    }
    Progress pupil;
};

TEST_F(PupilTest, WhatIsKeptIsWhatWasPlayed)
{
    newGame();
    std::map<int, NumberRecord> played;
    int last = 0;
    for (int brick = 0; brick < 60 && GameInPlay(); ++brick) {
        ASSERT_TRUE(BoardIsSound(win));
        const int n = Slots[TargetSlot].Number;
        ASSERT_NE(n, last) << "brick " << brick << " shows the last one's number again";
        ASSERT_EQ(win.brickCaption, Formula(n));
        last = n;
        ++played[n].drawn;
        if (brick % 4 == 3) {
            ++played[n].misses;
            miss();
        } else {
            ++played[n].hits;
            hit();
        }
    }
    ASSERT_FALSE(pupil.numbers.empty());
    for (const auto& [n, r] : played) {
        const NumberRecord& kept = pupil.numbers.at(n);
        EXPECT_EQ(kept.hits, r.hits) << n;
        EXPECT_EQ(kept.misses, r.misses) << n;
        // The brick in play has been drawn and not landed yet.
        EXPECT_EQ(kept.drawn, r.drawn + (GameInPlay() && n == Slots[TargetSlot].Number ? 1u : 0u)) << n;
        EXPECT_EQ(kept.lastDrawn, "2027-01-02");
    }
    EXPECT_EQ(pupil.bestFor(Fall::Ramp), Score);
}

TEST_F(PupilTest, MissedNumbersComeBackMoreOftenThanKnownOnes)
{
    // Game after game, 2² and 3² are missed and the rest hit, until each game is lost: 2² and 3² come
    // more and more often, far more than the 2 bricks in 9 they are in a game for nobody.
    std::vector<double> share;
    for (int game = 0; game < 4; ++game) {
        newGame();
        int bricks = 0, low = 0;
        while (GameInPlay()) {
            const int n = Slots[TargetSlot].Number;
            ++bricks;
            if (n == 2 || n == 3) {
                ++low;
                miss();
            } else {
                hit();
            }
        }
        share.push_back(static_cast<double>(low) / bricks);
    }
    EXPECT_LT(share.front(), share.back());
    EXPECT_GE(share.back(), 2 * 2.0 / 9) << "2² and 3² were " << share.back() << " of the last game's bricks";
    EXPECT_EQ(pupil.box(2), 1);
    EXPECT_EQ(pupil.box(5), kBoxes);
}

TEST_F(PupilTest, TheBricksFollowTheGamesNumbersAndAChosenRange)
{
    chosen.squares = {11, 20};
    newGame();
    std::set<int> bricks;
    for (int i = 0; i < 200; ++i) {
        const int n = Slots[TargetSlot].Number;
        ASSERT_GE(n, 11);
        ASSERT_LE(n, 20);
        bricks.insert(n);
        i % 5 == 4 && Misses < kWarningMiss ? miss() : hit();
        ASSERT_TRUE(BoardIsSound(win));
    }
    EXPECT_EQ(bricks.size(), 10u);  // every number of the range
    EXPECT_EQ(pupil.bestFor(Fall::Ramp), Score);
}

TEST_F(PupilTest, APracticeRoundIsTheSameAndItsScoreIsNoGames)
{
    newGame();
    for (int i = 0; i < 3; ++i)
        hit();
    while (Misses < kLosingMiss)
        miss();
    const std::uint16_t best = pupil.bestFor(Fall::Ramp);
    std::set<int> reviewed;
    for (const MissedSquare& m : Missed)
        reviewed.insert(m.Number);
    NewPractice();
    ASSERT_TRUE(Practising);
    while (!PracticeWon()) {
        ASSERT_TRUE(reviewed.count(Slots[TargetSlot].Number)) << Slots[TargetSlot].Number;
        hit();
    }
    EXPECT_EQ(pupil.bestFor(Fall::Ramp), best);
}

TEST_F(PupilTest, AGameForNobodyKeepsNothing)
{
    BindPupil(nullptr);
    newGame();
    for (int i = 0; i < 20; ++i)
        i % 3 ? hit() : miss();
    ASSERT_TRUE(GameInPlay());
    EXPECT_TRUE(pupil.numbers.empty());
    EXPECT_EQ(pupil.bestFor(Fall::Ramp), 0);
}

} // namespace
