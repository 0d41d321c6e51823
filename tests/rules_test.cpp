// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the game, played by calls against a recording window.
#include "tests/rules_fixture.h"


#include <cstdlib>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace jeu;
using testing_support::BoardIsSound;
using testing_support::RulesTest;

namespace {

const Rgb kWhite{255, 255, 255};

// ---- A new game ----

TEST_F(RulesTest, NewGameShowsFiveDifferentSquaresFromTwoToTenAndAFreshBrick)
{
    // Several seeds, so that the distinctness loop is exercised on many boards.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        RandSeed(seed);
        newGame();
        ASSERT_EQ(NumberRange, 9);
        ASSERT_TRUE(BoardIsSound(win));
        EXPECT_EQ(win.scoreText, std::optional<std::string>(""));
        EXPECT_EQ(win.fill, kWhite);
        EXPECT_FALSE(win.lossShown);
        EXPECT_FALSE(win.newGameShown);
        EXPECT_TRUE(win.brickShown);
        EXPECT_EQ(win.left, 280);
        EXPECT_EQ(win.top, 48);
        ASSERT_GE(TargetSlot, 1);
        ASSERT_LE(TargetSlot, 5);
        EXPECT_EQ(win.brickCaption, std::to_string(Slots[TargetSlot].Number) + "²");
        EXPECT_EQ(TargetSquare, Slots[TargetSlot].Square);
        EXPECT_EQ(win.interval, 1000);
        EXPECT_TRUE(win.chronoRunning);
        EXPECT_EQ(Score, 0);
        EXPECT_EQ(Misses, 0);
    }
}

TEST_F(RulesTest, BrickCaptionIsTheNumberWithSuperscriptTwoAndItsSquareIsOnTheTargetPanel)
{
    script({5, 0, 1, 2, 3, /* target */ 0});
    newGame();
    EXPECT_EQ(win.brickCaption, "7\u00B2");
    EXPECT_EQ(win.panels[1], "49");
    EXPECT_EQ(TargetSquare, 49);
    EXPECT_EQ(unusedDraws(), 0u);
}

TEST_F(RulesTest, InitGameRedrawsAllFiveSlotsUntilTheyDiffer)
{
    // First pass 2,2,3,4,5 repeats a number; the second pass 2..6 does not.
    script({0, 0, 1, 2, 3, 0, 1, 2, 3, 4});
    InitGame();
    EXPECT_EQ(win.panelWrites, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(win.panels[5], "36");
    EXPECT_TRUE(AllDistinct());
}

TEST_F(RulesTest, AllDistinctComparesEveryPairOfNumbers)
{
    for (int a = 1; a <= 5; ++a)
        for (int b = a + 1; b <= 5; ++b) {
            for (int i = 1; i <= 5; ++i)
                Slots[i].Number = static_cast<std::int16_t>(10 + i);
            EXPECT_TRUE(AllDistinct());
            Slots[b].Number = Slots[a].Number;
            EXPECT_FALSE(AllDistinct()) << "pair " << a << "-" << b;
        }
}

TEST_F(RulesTest, ANewGameAfterALossStartsAfresh)
{
    newGame();
    while (Misses < 10)
        miss();
    const int startsBefore = win.chronoStarts;
    newGame();
    EXPECT_EQ(win.fill, kWhite);
    EXPECT_EQ(win.scoreText, std::optional<std::string>(""));
    EXPECT_FALSE(win.lossShown);
    EXPECT_FALSE(win.newGameShown);
    EXPECT_EQ(Misses, 0);
    EXPECT_EQ(win.interval, 1000);
    EXPECT_EQ(win.chronoStarts, startsBefore + 1);
    EXPECT_TRUE(BoardIsSound(win));
}

// ---- The fall ----

TEST_F(RulesTest, ABrickLeftAloneStepsThirtyTwoPixelsAndLandsOnTheEleventhStep)
{
    script({0, 1, 2, 3, 4, /* target: column 3 */ 2});
    newGame();
    std::vector<int> tops;
    for (int step = 1; step <= 10; ++step) {
        FallStep();
        tops.push_back(win.top);
    }
    EXPECT_EQ(tops, (std::vector<int>{80, 112, 144, 176, 208, 240, 272, 304, 336, 368}));
    EXPECT_EQ(win.chronoStops, 0);
    script({/* redraw slot 3 */ 7, /* next target */ 0});
    FallStep();  // the eleventh step lands it: a hit on column 3
    EXPECT_EQ(win.chronoStops, 1);
    EXPECT_EQ(Score, 1);
    EXPECT_EQ(win.top, 48);
}

TEST_F(RulesTest, ADropAtTheBottomLandsAtOnceAndLeavesTheTimerToItsSchedule)
{
    newGame();
    while (win.top < 368)
        Drop();
    const int startsBefore = win.chronoStarts;
    Drop();
    EXPECT_EQ(win.chronoStops, 1);
    EXPECT_EQ(Score + Misses, 1);
    EXPECT_EQ(win.chronoStarts, startsBefore + 1);  // only the next brick's launch starts it
}

struct SteerCase {
    int from;
    bool right;
    int to;
};

class SteerTest : public RulesTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteerTest, SteeringMovesOneColumnWithinTheFive)
{
    newGame();
    win.left = GetParam().from;
    GetParam().right ? SteerRight() : SteerLeft();
    EXPECT_EQ(win.left, GetParam().to);
    EXPECT_EQ(win.top, 48);
}

INSTANTIATE_TEST_SUITE_P(Bounds, SteerTest,
                         ::testing::Values(SteerCase{280, false, 224}, SteerCase{224, false, 168},
                                           SteerCase{168, false, 168}, SteerCase{280, true, 336},
                                           SteerCase{336, true, 392}, SteerCase{392, true, 392}));

TEST_F(RulesTest, SteeringAfterTheLastStepChangesTheColumnJudged)
{
    script({0, 1, 2, 3, 4, /* target: column 3 */ 2});
    newGame();
    while (win.top < 368)
        FallStep();
    SteerRight();  // now over column 4, which shows 25, not 16
    script({/* redraw 4 */ 8, /* redraw 3 */ 7, /* next target */ 0});
    FallStep();
    EXPECT_EQ(Misses, 1);
    EXPECT_EQ(Score, 0);
}

// ---- Hits ----

TEST_F(RulesTest, AHitScoresRedrawsOnlyTheSlotLandedOnAndLaunchesTheNextBrick)
{
    script({0, 1, 2, 3, 4, /* target: slot 2 shows 9 */ 1});
    newGame();
    EXPECT_EQ(win.brickCaption, "3²");
    const std::vector<int> writesBefore = win.panelWrites;
    const int startsBefore = win.chronoStarts;
    // Slot 2's first redraw gives 4 (slot 3 has it), the second gives 9.
    script({2, 7, /* next target */ 4});
    hit();
    EXPECT_EQ(Score, 1);
    EXPECT_EQ(win.scoreText, std::optional<std::string>("1"));
    EXPECT_EQ(std::vector<int>(win.panelWrites.begin() + static_cast<long>(writesBefore.size()), win.panelWrites.end()),
              (std::vector<int>{2, 2}));
    EXPECT_EQ(win.panels[2], "81");
    EXPECT_EQ(win.left, 280);
    EXPECT_EQ(win.top, 48);
    EXPECT_EQ(win.brickCaption, "6²");
    EXPECT_EQ(TargetSquare, 36);
    EXPECT_EQ(win.chronoStarts, startsBefore + 1);
    EXPECT_TRUE(win.chronoRunning);
    EXPECT_EQ(win.fill, kWhite);
    EXPECT_EQ(unusedDraws(), 0u);
}

struct PaceRow {
    int score;
    int range;
    int interval;
};

class PaceTest : public RulesTest, public ::testing::WithParamInterface<PaceRow> {};

TEST_P(PaceTest, EveryTwentyPointsWidenTheNumbersAndFromTwoHundredFortyTheFallSpeedsUp)
{
    newGame();
    while (Score < GetParam().score)
        hit();
    EXPECT_EQ(NumberRange, GetParam().range);
    EXPECT_EQ(win.interval, GetParam().interval);
    EXPECT_TRUE(BoardIsSound(win));
}

INSTANTIATE_TEST_SUITE_P(Rows, PaceTest,
                         ::testing::Values(PaceRow{19, 9, 1000}, PaceRow{20, 10, 1000}, PaceRow{220, 20, 1000},
                                           PaceRow{239, 20, 1000}, PaceRow{240, 21, 900}, PaceRow{260, 22, 800},
                                           PaceRow{399, 28, 200}, PaceRow{400, 29, 100}, PaceRow{420, 30, 100},
                                           PaceRow{1000, 59, 100}));

TEST_F(RulesTest, AHitTellsTheFallTimerOnlyWhenThePaceChanges)
{
    // Telling a running timer its interval starts its schedule again: a hit that leaves the pace as
    // it was must leave the timer alone, whatever interval the window gave it (a benchmark falls at
    // 100 ms from the first brick).
    newGame();
    win.interval = 100;
    hit();
    hit();
    EXPECT_EQ(win.interval, 100);
    // The hit that brings the first speed-up does tell it.
    while (Score < 239)
        hit();
    win.interval = 1000;
    hit();
    EXPECT_EQ(win.interval, 900);
}

TEST_F(RulesTest, TheNumbersStopWideningAtTwoHundredFiftyFiveAndTheirSquaresStayExact)
{
    newGame();
    while (Score < 4900)
        hit();
    EXPECT_EQ(NumberRange, 254);
    std::set<int> seen;
    while (Score < 5100) {
        hit();
        for (int i = 1; i <= 5; ++i)
            seen.insert(Slots[i].Number);
        ASSERT_TRUE(BoardIsSound(win));
    }
    EXPECT_EQ(NumberRange, 254);
    EXPECT_EQ(win.interval, 100);
    EXPECT_LE(*seen.rbegin(), 255);
    EXPECT_GE(*seen.rbegin(), 200);  // the wide range really is drawn from
}

TEST_F(RulesTest, ALongGameStaysSoundPastTheWideningCapUpToTheScoreCeiling)
{
    newGame();
    while (Score < 6200) {
        hit();
        ASSERT_TRUE(BoardIsSound(win)) << "at score " << Score;
        ASSERT_EQ(win.scoreText, std::optional<std::string>(std::to_string(Score)));
    }
    EXPECT_EQ(NumberRange, 254);
    EXPECT_EQ(win.interval, 100);
    while (Score < 65535)
        hit();
    ASSERT_TRUE(BoardIsSound(win));
    for (int extra = 0; extra < 25; ++extra) {  // past a multiple of 20 at the ceiling: nothing wraps
        hit();
        ASSERT_EQ(Score, 65535);
        ASSERT_TRUE(BoardIsSound(win));
    }
    EXPECT_EQ(NumberRange, 254);
    EXPECT_EQ(win.interval, 100);
    EXPECT_EQ(Misses, 0);
    EXPECT_TRUE(win.chronoRunning);
}

TEST_F(RulesTest, SquaresBeyondTheSignedRangeAreShownUnsigned)
{
    NumberRange = 254;
    script({180, 253});
    DrawSlot(1);
    EXPECT_EQ(win.panels[1], "33124");
    EXPECT_EQ(Slots[1].Square, 33124);
    DrawSlot(2);
    EXPECT_EQ(win.panels[2], "65025");
}

TEST_F(RulesTest, TheScoreStopsAtItsCeiling)
{
    newGame();
    Score = 65534;
    hit();
    EXPECT_EQ(Score, 65535);
    EXPECT_EQ(win.scoreText, std::optional<std::string>("65535"));
    hit();
    EXPECT_EQ(Score, 65535);
    EXPECT_EQ(win.scoreText, std::optional<std::string>("65535"));
    EXPECT_TRUE(BoardIsSound(win));
    EXPECT_TRUE(win.chronoRunning);
}

// ---- Misses ----

class ShadeTest : public RulesTest, public ::testing::WithParamInterface<std::pair<int, Rgb>> {};

TEST_P(ShadeTest, TheKthMissGreysThePlayAreaToItsShade)
{
    newGame();
    for (int k = 1; k <= GetParam().first; ++k)
        miss();
    EXPECT_EQ(Misses, GetParam().first);
    EXPECT_EQ(win.fill, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Table, ShadeTest,
                         ::testing::Values(std::pair{1, Rgb{225, 225, 225}}, std::pair{2, Rgb{209, 209, 209}},
                                           std::pair{3, Rgb{192, 192, 192}}, std::pair{4, Rgb{176, 176, 176}},
                                           std::pair{5, Rgb{160, 160, 160}}, std::pair{6, Rgb{144, 144, 144}},
                                           std::pair{7, Rgb{128, 128, 128}}, std::pair{8, Rgb{112, 112, 112}},
                                           std::pair{9, Rgb{96, 96, 96}}, std::pair{10, Rgb{80, 80, 80}}));

TEST_F(RulesTest, AMissRedrawsTheSlotLandedOnThenTheTargetSlotUntilAllDiffer)
{
    script({0, 1, 2, 3, 4, /* target: slot 1 shows 4 */ 0});
    newGame();
    const std::size_t before = win.panelWrites.size();
    // Land on column 4. Pass one: slot 4 gets 3 (slot 2 has it), slot 1 gets 9; pass two: 10 and 9.
    script({1, 7, 8, 7, /* next target */ 3});
    landAt(4);
    EXPECT_EQ(Misses, 1);
    EXPECT_EQ(std::vector<int>(win.panelWrites.begin() + static_cast<long>(before), win.panelWrites.end()),
              (std::vector<int>{4, 1, 4, 1}));
    EXPECT_EQ(win.panels[4], "100");
    EXPECT_EQ(win.panels[1], "81");
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(win.scoreText, std::optional<std::string>(""));
    EXPECT_EQ(win.top, 48);
    EXPECT_TRUE(win.chronoRunning);
    EXPECT_EQ(unusedDraws(), 0u);
}

TEST_F(RulesTest, TheNinthMissStartsTheWarningAndAHitDoesNotStopIt)
{
    newGame();
    for (int k = 1; k <= 8; ++k)
        miss();
    EXPECT_FALSE(win.alerteRunning);
    miss();
    EXPECT_TRUE(win.alerteRunning);
    EXPECT_FALSE(win.lossShown);
    EXPECT_TRUE(win.chronoRunning);
    hit();
    EXPECT_TRUE(win.alerteRunning);
}

TEST_F(RulesTest, TheTenthMissLosesAndLaunchesNothing)
{
    newGame();
    for (int k = 1; k <= 9; ++k)
        miss();
    win.warningShown = true;  // the blink has it shown at this moment
    const std::size_t panelWrites = win.panelWrites.size();
    const int startsBefore = win.chronoStarts;
    miss();
    const std::map<int, std::string> board = win.panels;
    EXPECT_EQ(win.panelWrites.size(), panelWrites);  // the board keeps its numbers
    EXPECT_EQ(Misses, 10);
    EXPECT_EQ(win.fill, (Rgb{80, 80, 80}));
    EXPECT_TRUE(win.lossShown);
    EXPECT_TRUE(win.newGameShown);
    EXPECT_FALSE(win.alerteRunning);
    EXPECT_FALSE(win.warningShown);
    EXPECT_FALSE(win.chronoRunning);
    EXPECT_EQ(win.chronoStarts, startsBefore);
    EXPECT_EQ(win.top, 368);  // the brick lies where it landed

    // After the loss Drop and stray fall steps change nothing; steering still moves the landed brick.
    const int writes = win.writes;
    Drop();
    FallStep();
    EXPECT_EQ(win.writes, writes);
    EXPECT_EQ(Misses, 10);
    EXPECT_EQ(win.panels, board);
    const int left = win.left;
    left > 168 ? SteerLeft() : SteerRight();
    EXPECT_EQ(std::abs(win.left - left), 56);
    EXPECT_EQ(win.top, 368);
    EXPECT_FALSE(win.chronoRunning);
}

// ---- Before the first game ----

TEST_F(RulesTest, BeforeTheFirstGameDropAndTheFallStepDoNothing)
{
    Drop();
    FallStep();
    EXPECT_EQ(win.writes, 0);
    EXPECT_FALSE(win.chronoRunning);
    EXPECT_EQ(Misses, 0);
    // Steering still moves the hidden brick within the bounds.
    SteerLeft();
    EXPECT_EQ(win.left, 224);
    EXPECT_FALSE(win.brickShown);
}

// ---- Redraw loops end on every board a game can reach ----

TEST_F(RulesTest, RedrawLoopsEndAtEveryRangeAGameCanReach)
{
    // Every range from a new game's to the widest; a watchdog on the draws turns a loop that
    // cannot end into a failure instead of a hang.
    long draws = 0;
    SetRandomSource([&draws](std::uint32_t n) {
        static std::uint64_t s = 7;
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        if (++draws > 1'000'000)
            throw std::runtime_error("a redraw loop is not ending");
        return static_cast<std::uint32_t>((s >> 33) % n);
    });
    for (int range = 9; range <= 254; ++range) {
        SCOPED_TRACE(range);
        newGame();
        // The first score that reaches the range, as a long game would.
        Score = static_cast<std::uint16_t>((range - kStartRange) * kPointsPerWidening);
        NumberRange = static_cast<std::uint8_t>(range);
        for (int i = 0; i < 4; ++i) {
            draws = 0;
            hit();
            ASSERT_TRUE(BoardIsSound(win));
            draws = 0;
            miss();
            ASSERT_TRUE(BoardIsSound(win));
        }
    }
}

// ---- The random source ----

TEST(RandomSource, DrawsStayInRangeCoverItAndRepeatForASeed)
{
    SetRandomSource({});
    RandSeed(42);
    std::vector<std::uint32_t> first;
    std::vector<int> counts(9, 0);
    for (int i = 0; i < 9000; ++i) {
        const std::uint32_t v = Random(9);
        ASSERT_LT(v, 9u);
        ++counts[v];
        first.push_back(v);
    }
    for (int c : counts) {
        EXPECT_GT(c, 850);  // 1000 expected for each value
        EXPECT_LT(c, 1150);
    }
    RandSeed(42);
    for (std::uint32_t v : first)
        ASSERT_EQ(Random(9), v);
    EXPECT_EQ(Random(0), 0u);
}

TEST(RandomSource, ASourceSetByATestReplacesTheGeneratorUntilCleared)
{
    SetRandomSource([](std::uint32_t n) { return n - 1; });
    EXPECT_EQ(Random(5), 4u);
    SetRandomSource({});
    RandSeed(1);
    const std::uint32_t a = Random(1000);
    RandSeed(1);
    EXPECT_EQ(Random(1000), a);
}

} // namespace

// What the rules tell the window, path by path: each event said where it happens, and nothing on a
// path where nothing happens.
namespace {

using jeu::Event;
using Kind = jeu::Event::Kind;

/// One path through the rules, played from a fresh program, and what it must tell.
struct EventPath {
    const char* what;
    void (*play)(RulesTest&);                 ///< the path; events before it are forgotten
    void (*prepare)(RulesTest&);              ///< what comes first, untold; nullptr for nothing
    std::vector<Kind> told;                   ///< the kinds told, in order
    bool stepsAside = false;                  ///< the path steers and falls as far as it needs: its moves and steps are not counted
};

/// Names a path by its description in test listings.
void PrintTo(const EventPath& p, std::ostream* os)
{
    *os << p.what;
}

class EventsTest : public RulesTest, public testing::WithParamInterface<EventPath> {
public:
    static void newGame(RulesTest& t) { static_cast<EventsTest&>(t).RulesTest::newGame(); }
    static void hit(RulesTest& t) { static_cast<EventsTest&>(t).RulesTest::hit(); }
    static void miss(RulesTest& t) { static_cast<EventsTest&>(t).RulesTest::miss(); }
    static void missTimes(RulesTest& t, int n)
    {
        for (int i = 0; i < n; ++i)
            miss(t);
    }
};

class RulesEvents : public EventsTest {};

TEST_P(RulesEvents, TellWhatHappenedWhereItHappens)
{
    const EventPath& path = GetParam();
    if (path.prepare)
        path.prepare(*this);
    win.events.clear();
    path.play(*this);
    std::vector<Kind> told;
    for (const Event& e : win.events)
        if (!(path.stepsAside && (e.kind == Kind::Moved || e.kind == Kind::Fell)))
            told.push_back(e.kind);
    EXPECT_EQ(told, path.told);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RulesEvents,
    testing::Values(
        EventPath{"NewGame", &EventsTest::newGame, nullptr, {Kind::Launched}},
        EventPath{"StepLeft", [](RulesTest&) { jeu::SteerLeft(); }, &EventsTest::newGame, {Kind::Moved}},
        EventPath{"StepAgainstTheLeftEdge", [](RulesTest&) { jeu::SteerLeft(); },
                  [](RulesTest& test) { EventsTest::newGame(test); jeu::SteerLeft(); jeu::SteerLeft(); }, {}},
        EventPath{"StepAgainstTheRightEdge", [](RulesTest&) { jeu::SteerRight(); },
                  [](RulesTest& test) { EventsTest::newGame(test); jeu::SteerRight(); jeu::SteerRight(); }, {}},
        EventPath{"StepBeforeTheFirstGame", [](RulesTest&) { jeu::SteerLeft(); }, nullptr, {}},
        EventPath{"DownBeforeTheFirstGame", [](RulesTest&) { jeu::Drop(); }, nullptr, {}},
        EventPath{"DownThatDoesNotLand", [](RulesTest&) { jeu::Drop(); }, &EventsTest::newGame, {Kind::Fell}},
        EventPath{"Hit", &EventsTest::hit, &EventsTest::newGame, {Kind::Hit, Kind::Launched}, true},
        EventPath{"FirstMiss", &EventsTest::miss, &EventsTest::newGame, {Kind::Missed, Kind::Launched}, true},
        EventPath{"NinthMiss", &EventsTest::miss, [](RulesTest& test) { EventsTest::newGame(test); EventsTest::missTimes(test, 8); },
                  {Kind::Missed, Kind::Warned, Kind::Launched}, true},
        EventPath{"TenthMiss", &EventsTest::miss, [](RulesTest& test) { EventsTest::newGame(test); EventsTest::missTimes(test, 9); },
                  {Kind::Missed, Kind::Lost}, true},
        EventPath{"DownAfterTheLoss", [](RulesTest&) { jeu::Drop(); },
                  [](RulesTest& test) { EventsTest::newGame(test); EventsTest::missTimes(test, 10); }, {}},
        EventPath{"StepAfterTheLoss", [](RulesTest&) { jeu::SteerRight(); },
                  [](RulesTest& test) { EventsTest::newGame(test); EventsTest::missTimes(test, 10); jeu::SteerLeft(); },
                  {Kind::Moved}}),
    [](const testing::TestParamInfo<EventPath>& row) { return std::string(row.param.what); });

TEST_F(RulesTest, EventsCarryWhatASentenceNeeds)
{
    newGame();
    ASSERT_EQ(win.events.size(), 1u);
    EXPECT_EQ(win.events[0], (Event{.kind = Kind::Launched, .number = jeu::Slots[jeu::TargetSlot].Number, .column = 3,
                                    .square = jeu::Slots[3].Square}));
    win.events.clear();
    jeu::SteerRight();
    EXPECT_EQ(win.events, (std::vector<Event>{{.kind = Kind::Moved, .column = 4, .square = jeu::Slots[4].Square}}));

    win.events.clear();
    const int target = jeu::TargetSlot;
    hit();
    ASSERT_GE(win.events.size(), 2u);
    EXPECT_EQ(win.events[win.events.size() - 2], (Event{.kind = Kind::Hit, .column = target, .count = 1}));
    win.events.clear();
    const int missedFirst = jeu::TargetSlot % jeu::kColumns + 1;
    miss();
    const int missedSecond = jeu::TargetSlot % jeu::kColumns + 1;
    miss();
    std::vector<Event> misses;
    for (const Event& e : win.events)
        if (e.kind == Kind::Missed)
            misses.push_back(e);
    EXPECT_EQ(misses, (std::vector<Event>{{.kind = Kind::Missed, .column = missedFirst, .count = 1},
                                          {.kind = Kind::Missed, .column = missedSecond, .count = 2}}));
}

// Each fall step tells how many steps are left before the one that lands the brick, down to 0 on the
// lowest row: what the step's sound is pitched by.
TEST_F(RulesTest, EachStepTellsTheStepsLeftUntilTheLanding)
{
    newGame();
    jeu::SteerLeft();
    win.events.clear();
    std::vector<int> left;
    while (jeu::Score == 0 && jeu::Misses == 0) {
        const std::size_t before = win.events.size();
        jeu::FallStep();
        if (win.events.size() > before && win.events[before].kind == Kind::Fell) {
            EXPECT_EQ(win.events[before].column, 2);
            left.push_back(win.events[before].count);
        }
    }
    EXPECT_EQ(left, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

} // namespace
