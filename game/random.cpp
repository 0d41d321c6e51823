// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/random.h"

#include <chrono>
#include <utility>

namespace jeu {
namespace {

// Advanced by every generated draw and shared by all callers, so a repeated run needs the same
// seed and the same sequence of draws.
std::uint64_t state = 0;
RandomSource override;

// splitmix64: small, fast and well spread for a game's draws.
std::uint64_t next64()
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Lemire's multiply-and-reject: every value of 0..n-1 equally likely.
std::uint32_t bounded(std::uint32_t n)
{
    // Equals 2^32 mod n, the count of surplus low words to reject; for n = 5 it is 1, so only a
    // low word of 0 draws again. n must not be 0 here, which Random ensures.
    const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
    for (;;) {
        const std::uint64_t m = (next64() >> 32) * n;
        if (static_cast<std::uint32_t>(m) >= threshold)
            return static_cast<std::uint32_t>(m >> 32);
    }
}

} // namespace

std::uint32_t Random(std::uint32_t n)
{
    // Tested before the override, so a source is never called with 0.
    if (n == 0)
        return 0;
    if (override)
        return override(n);
    return bounded(n);
}

void Randomize()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    // Keeps the seed within 0..86399999.
    const auto msOfDay = duration_cast<milliseconds>(now).count() % (24 * 60 * 60 * 1000);
    RandSeed(static_cast<std::uint64_t>(msOfDay));
}

void RandSeed(std::uint64_t seed)
{
    state = seed;
}

void SetRandomSource(RandomSource source)
{
    override = std::move(source);
}

} // namespace jeu
