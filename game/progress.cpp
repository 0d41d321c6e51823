// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/progress.h"

#include "game/jeu.h"
#include "game/random.h"

#include <algorithm>

namespace jeu {

// Keeps a pupil's record for each number and turns the boxes in it into the odds of the next
// brick's number. The updating methods create a missing record on first use, while box only looks,
// so weighing a range adds no numbers to the map.
int Progress::box(int n) const
{
    const auto it = numbers.find(n);
    return it == numbers.end() ? 1 : it->second.box;
}

void Progress::drawn(int n)
{
    NumberRecord& r = numbers[n];
    ++r.drawn;
    r.lastDrawn = today;
}

void Progress::hit(int n)
{
    NumberRecord& r = numbers[n];
    ++r.hits;
    r.box = std::min(kBoxes, r.box + 1);
}

void Progress::missed(int n)
{
    NumberRecord& r = numbers[n];
    ++r.misses;
    r.box = 1;
}

void Progress::scored(Fall fall, std::uint16_t score)
{
    std::uint16_t& b = best.at(static_cast<std::size_t>(fall));
    b = std::max(b, score);
}

std::uint16_t Progress::bestFor(Fall fall) const
{
    return best.at(static_cast<std::size_t>(fall));
}

int WeightedNumber(const Progress& pupil, int first, int count, int avoid)
{
    const auto weight = [&](int n) -> std::uint32_t {
        // With a count of 1 the avoided number keeps its weight, or the total would be 0.
        if (n == avoid && count > 1)
            return 0;
        return kBoxWeights.at(static_cast<std::size_t>(std::clamp(pupil.box(n), 1, kBoxes) - 1));
    };
    std::uint32_t total = 0;
    for (int n = first; n < first + count; ++n)
        total += weight(n);
    // Boxes 1, 5 and 2 weigh 16, 1 and 8, total 25: a draw of 16 uses up the first weight and, at
    // 0 < 1, picks the second number.
    std::uint32_t r = Random(total);
    for (int n = first; n < first + count; ++n) {
        const std::uint32_t w = weight(n);
        if (r < w)
            return n;
        r -= w;
    }
    return first + count - 1;  // not reached: r < total
}

} // namespace jeu
