// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace jeu {

/// A source of draws: given n > 0, an integer in 0..n-1.
using RandomSource = std::function<std::uint32_t(std::uint32_t n)>;

/// random(n): a uniform integer in 0..n-1; 0 when n is 0.
std::uint32_t Random(std::uint32_t n);

/// Seeds the generator from the time of day, to the millisecond.
void Randomize();

/// Seeds the generator with a fixed value, so that a run repeats exactly.
void RandSeed(std::uint64_t seed);

/// Hands every draw to `source` instead of the generator (for tests); an empty source restores the generator.
void SetRandomSource(RandomSource source);

} // namespace jeu
