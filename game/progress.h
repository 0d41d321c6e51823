// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

// What one pupil knows, square by square, from one game and one run to the next: how often each number
// was drawn, hit and missed, when it was last drawn, and its box, 1 to 5, as in a learner's card box: a
// hit moves a number up one box, a miss back to the first. The bricks of a named pupil's games come
// from the same numbers as anyone's, but the lower a number's box, the more often: what was missed
// comes back until it is known.
namespace jeu {

enum class Fall : std::uint8_t;

/// The longest first name a pupil may give.
inline constexpr int kLongestName = 32;
/// A first name as a pupil may give it, as a regular expression (PCRE): a letter or a digit, then
/// letters, digits, spaces, hyphens, apostrophes and dots, kLongestName characters at most. Nothing
/// else can be a pupil's name, so that none says where a file goes or splits a teacher's line.
inline constexpr char kNameRule[] = "[\\p{L}\\p{N}][\\p{L}\\p{N} '\\x{2019}.-]{0,31}";
static_assert(kLongestName == 32, "kNameRule says 31 more after the first");

/// How many boxes a number goes through, from the first (missed, or never met) to the last (known).
inline constexpr int kBoxes = 5;
/// How likely a brick's number is, by its box: the first box sixteen times as likely as the last.
inline constexpr std::array<std::uint32_t, kBoxes> kBoxWeights{16, 8, 4, 2, 1};

/// What a pupil has done with one number n.
struct NumberRecord {
    std::uint32_t drawn = 0;  ///< how many bricks showed n²
    std::uint32_t hits = 0;   ///< how many of them landed on their square
    std::uint32_t misses = 0; ///< how many landed elsewhere
    std::string lastDrawn;    ///< the day a brick last showed n², as 2027-01-02; empty: never
    int box = 1;              ///< 1..kBoxes: where n stands, 1 for a number missed or never met
    friend bool operator==(const NumberRecord&, const NumberRecord&) = default;
};

/// A pupil's progress: each number met, and the best score for each kind of fall.
struct Progress {
    std::map<int, NumberRecord> numbers; ///< by n, only those met
    std::array<std::uint16_t, 3> best{}; ///< the best score of a game, by Fall (ramp, steady, key)
    std::string today;                   ///< the day bricks drawn now are stamped with, as 2027-01-02

    /// The box of n: 1 for a number never met.
    int box(int n) const;
    /// A brick showed n² today.
    void drawn(int n);
    /// n² was hit: one box up, to the last at most.
    void hit(int n);
    /// n² was missed: back to the first box.
    void missed(int n);
    /// A game of `fall` reached `score`: kept if it is the best.
    void scored(Fall fall, std::uint16_t score);
    /// The best score of a game of `fall`.
    std::uint16_t bestFor(Fall fall) const;
    friend bool operator==(const Progress&, const Progress&) = default;
};

/// A brick's number for `pupil`: one of `first`..`first`+`count`-1, drawn through the rules' random
/// source with each number weighted by its box (kBoxWeights); never `avoid` (the last brick's) while
/// another number can be drawn.
int WeightedNumber(const Progress& pupil, int first, int count, int avoid);

} // namespace jeu
