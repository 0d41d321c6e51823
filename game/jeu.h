// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/progress.h"
#include "game/window_ops.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The game's rules: a board of five landing slots, the falling brick, hits, misses and the difficulty.
// The state is the program's one game, held at module level; the rules reach the window only through
// the WindowOps bound with BindWindow.
namespace jeu {

/// A table indexed from 1, like the board's columns; an index outside 1..N throws std::out_of_range.
template <typename T, std::size_t N>
class OneBased {
public:
    constexpr OneBased() = default;
    /// Builds the table from its entries 1..N in order.
    constexpr explicit OneBased(const std::array<T, N>& items) : items_(items) {}
    /// Entry i, 1..N.
    constexpr T& operator[](int i) { return items_.at(toIndex(i)); }
    /// Entry i, 1..N.
    constexpr const T& operator[](int i) const { return items_.at(toIndex(i)); }

private:
    static constexpr std::size_t toIndex(int i)
    {
        if (i < 1)
            throw std::out_of_range("index below 1");
        return static_cast<std::size_t>(i - 1);
    }
    std::array<T, N> items_{};
};

/// How many landing slots, and columns, the board has.
inline constexpr int kColumns = 5;

/// How the brick falls in a game.
enum class Fall : std::uint8_t {
    Ramp,   ///< a step every 1000 ms at first, faster as the score grows (PaceAt)
    Steady, ///< a step every 1000 ms for the whole game
    Key,    ///< no fall timer at all: the brick goes down only when the player drops it
};

/// The numbers a game draws: the game's own, from 2..10 widening as the score grows, or a range
/// chosen for the whole game, FIRST..LAST.
struct Squares {
    int first = 0; ///< the lowest number; 0: the game's own numbers
    int last = 0;  ///< the highest number
    /// Whether a range was chosen.
    constexpr bool chosen() const { return first != 0; }
    friend bool operator==(const Squares&, const Squares&) = default;
};

/// The lowest number a chosen range may start at, and the highest it may end at: 255² still fits 16 bits.
inline constexpr int kLowestNumber = 2;
inline constexpr int kHighestNumber = 255;

/// Whether a range `first`..`last` can be played: 2 ≤ first, last ≤ 255, and at least as many numbers
/// as the board has slots, which must show five different ones.
constexpr bool Playable(int first, int last)
{
    return first >= kLowestNumber && last <= kHighestNumber && last - first + 1 >= kColumns;
}

/// What a game practises: which squares, and how the brick falls. The default is the game as it
/// always was: its own numbers, falling faster and faster.
struct Choice {
    Squares squares; ///< the numbers drawn
    Fall fall = Fall::Ramp; ///< how the brick falls
    friend bool operator==(const Choice&, const Choice&) = default;
};

/// One landing slot: its panel, its base number n and the square shown on the panel.
struct TSlot {
    PanelHandle Panel;         ///< the landing panel that shows this slot's square; not owned
    std::int16_t Number = 0;   ///< the base number n; at least 2 once drawn
    std::uint16_t Square = 0;  ///< the low 16 bits of n×n, read as unsigned
};

/// The five landing slots; index = column, 1 = leftmost.
extern OneBased<TSlot, kColumns> Slots;
/// Hits in the current game; stops at 65535.
extern std::uint16_t Score;
/// The square the brick in play must land on.
extern std::uint16_t TargetSquare;
/// The slot whose number the brick in play shows, 1..5.
extern std::uint8_t TargetSlot;
/// Misses in the current game, 0..10.
extern std::uint8_t Misses;
/// How many different numbers a draw can give: numbers lie in FirstNumber..FirstNumber+NumberRange-1;
/// 0 before the first game.
extern std::uint8_t NumberRange;
/// The lowest number a draw can give: 2, but in a game of a chosen range, its first number.
extern std::uint8_t FirstNumber;
/// What the game in play practises: the choice it was started with. A practice round after a loss
/// goes on with the lost game's.
extern Choice Practised;
/// The squares missed in the current game or practice round, once each, by increasing number; kept in
/// memory only, and cleared when the next game or round starts.
extern std::vector<MissedSquare> Missed;
/// Whether the current game is a practice round: its bricks show only the reviewed numbers.
extern bool Practising;
/// The practice round's numbers that are still to be hit, by increasing number.
extern std::vector<std::int16_t> PracticeLeft;


/// Geometry of the play area, in client pixels.
inline constexpr int kFirstColumnLeft = 168;   ///< left edge of column 1
inline constexpr int kColumnPitch = 56;        ///< from one column to the next
inline constexpr int kEntryTop = 48;           ///< a new brick enters at the top of the play area
inline constexpr int kStepHeight = 32;         ///< one fall step
inline constexpr int kLandingTop = 360;        ///< a fall step that finds the brick this low lands it

/// Left edge of column 1..5.
constexpr int ColumnLeft(int column)
{
    return kFirstColumnLeft + (column - 1) * kColumnPitch;
}

inline constexpr int kLastColumnLeft = ColumnLeft(kColumns);
inline constexpr int kEntryColumn = 3;                   ///< a new brick enters over the middle column
inline constexpr int kEntryLeft = ColumnLeft(kEntryColumn);

/// The column 1..5 under a brick whose left edge is `left`, one of the five columns' left edges.
constexpr int ColumnAt(int left)
{
    return (left - (kFirstColumnLeft - kColumnPitch)) / kColumnPitch;
}

/// The lowest the brick goes: the first step at or below the landing line, where the next step lands it.
inline constexpr int kLowestTop =
    kEntryTop + (kLandingTop - kEntryTop + kStepHeight - 1) / kStepHeight * kStepHeight;

/// The fall steps a brick whose top edge is `top` has left before the step that lands it: 0 on the
/// lowest row, 10 as it enters.
constexpr int StepsLeft(int top)
{
    return (kLowestTop - top) / kStepHeight;
}
static_assert(StepsLeft(kEntryTop) == 10);

/// Rules of the pace: see PaceAt.
inline constexpr int kStartInterval = 1000;    ///< fall interval of a new game, ms
inline constexpr int kFastestInterval = 100;   ///< the fall never gets faster than this, ms
inline constexpr int kIntervalStep = 100;      ///< each speed-up takes this off the interval, ms
inline constexpr int kPointsPerWidening = 20;  ///< every this many points widen the numbers by one
inline constexpr std::uint8_t kStartRange = 9; ///< a new game draws numbers in 2..10
inline constexpr std::uint8_t kSpeedUpFromRange = 20; ///< wider than this, each widening also speeds the fall
inline constexpr std::uint8_t kWidestRange = 254; ///< numbers 2..255: their squares are exact in 16 bits
inline constexpr std::uint8_t kWarningMiss = 9;   ///< the miss that starts the warning
inline constexpr std::uint8_t kLosingMiss = 10;   ///< the miss that loses the game
inline constexpr std::uint16_t kHighestScore = 65535;

/// How wide the numbers are and how fast the brick falls at a score: every kPointsPerWidening points
/// widen the numbers by one, up to kWidestRange; once they are wider than kSpeedUpFromRange, each
/// widening also takes kIntervalStep off the fall interval, down to kFastestInterval.
struct Pace {
    std::uint8_t range; ///< NumberRange at that score
    int interval;       ///< the fall interval at that score, ms
};
constexpr Pace PaceAt(std::uint16_t score)
{
    const int range = std::min<int>(kWidestRange, kStartRange + score / kPointsPerWidening);
    const int speedUps = std::max(0, range - kSpeedUpFromRange);
    return {static_cast<std::uint8_t>(range), std::max(kFastestInterval, kStartInterval - speedUps * kIntervalStep)};
}
static_assert(PaceAt(0).range == kStartRange && PaceAt(0).interval == kStartInterval);

/// The play area's fill until the first miss of a game.
inline constexpr Rgb kClearFill{255, 255, 255};
/// The play area's fill after the k-th miss of a game, k = 1..kLosingMiss.
inline constexpr OneBased<Rgb, kLosingMiss> ShadeColors{{{
    {225, 225, 225},
    {209, 209, 209},
    {192, 192, 192}, // 17 below the one before, where every other step is 16
    {176, 176, 176},
    {160, 160, 160},
    {144, 144, 144},
    {128, 128, 128},
    {112, 112, 112},
    {96, 96, 96},
    {80, 80, 80},
}}};
/// The fill of a lost game, which "Perdu !" shows on too.
inline constexpr Rgb kLossFill = ShadeColors[kLosingMiss];

/// Lets the rules act on `window`; nullptr unbinds it.
void BindWindow(WindowOps* window);
/// The window the rules act on; only valid once one is bound.
WindowOps& Window();
/// Plays for `pupil`, whose progress the rules keep up as they play and whose bricks' numbers they draw
/// by box (WeightedNumber); nullptr plays for nobody, keeping nothing, as a guest's game always was.
void BindPupil(Progress* pupil);
/// The pupil the rules play for; nullptr for nobody.
Progress* BoundPupil();
/// Puts the whole game state back as the program starts: zero everywhere, panels, window and pupil unbound.
void ResetModule();

/// The formula a brick shows for `number`, such as "7²" (UTF-8).
std::string Formula(int number);
/// Draws a new number for slot i (1..5) and shows its square on the slot's panel.
void DrawSlot(int i);
/// Whether the five slots' numbers are pairwise different.
bool AllDistinct();
/// Clears the window for a new game: white play area, "Nouvelle partie" and "Perdu !" hidden, empty score.
void ResetDisplay();
/// Resets the counters and the speed, fills the board with five different numbers and shows the brick;
/// the game practises `choice`, a range chosen that cannot be played being the game's own.
void InitGame(const Choice& choice = {});
/// Chooses the next target and starts a new brick falling from the top middle (the fall timer started,
/// but in a game that falls by the player's key alone). In a practice round the target is one of the
/// numbers still to be hit, and in a bound pupil's game a number drawn by its box; either is placed on
/// the board if it is not there yet.
void LaunchBrick();
/// Starts a practice round of the squares missed (the round follows with LaunchBrick, as a game does):
/// counters and pace as a new game's, numbers drawn from the range the last game or round ended at.
/// Does nothing when there is nothing to review.
void InitPractice();
/// "Nouvelle partie": ResetDisplay, InitGame and LaunchBrick, in this order; a game of `choice`.
void NewGame(const Choice& choice = {});
/// "Revoir ces carrés": ResetDisplay, InitPractice and LaunchBrick, in this order; nothing at all when
/// there is nothing to review.
void NewPractice();
/// Whether a practice round has ended with every reviewed square hit.
bool PracticeWon();

/// Whether a game has been started since the program began (the board is filled from then on).
bool GameStarted();
/// Whether a game is under way: started, not lost, and not a practice round already won.
bool GameInPlay();
/// Moves the brick one column left, unless it is in the first column.
void SteerLeft();
/// Moves the brick one column right, unless it is in the last column.
void SteerRight();
/// One fall step: the brick moves one step down, or lands if it is at the bottom. Only while a game is in play.
void FallStep();
/// The player's drop: one fall step at once, so only while a game is in play; the timer keeps its schedule.
void Drop();
/// Judges the landing of the brick: a hit scores and brings the next brick; a miss darkens the play area.
void LandBrick();

} // namespace jeu
