// SPDX-License-Identifier: GPL-3.0-or-later
// What a stream that takes each sound whole is handed: written into a stand-in for the server's
// buffer (each write placed where it says, over what was there), the stream holds every sound from the
// frame it was asked at, summed with the others, whether it came after the others had been heard or
// while they played. The clock is the test's own.
#include "sound/whole_writes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using sound::Mixer;
using sound::Samples;
using sound::WholeWrites;
using namespace std::chrono_literals;

const Mixer::Clock::time_point kStart{std::chrono::hours(1)};
constexpr long long kMs = sound::kRate / 1000; // frames a millisecond

/// A sound of `frames` frames whose every sample tells which sound and which frame it is (small values,
/// so that sums do not clip).
Samples tagged(int frames, float tag)
{
    Samples s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(tag + 1e-6f * static_cast<float>(i));
        s.push_back(-tag);
    }
    return s;
}

/// The server's buffer as the writes leave it.
struct Server {
    std::vector<float> frames;
    int writes = 0;
    void take(const WholeWrites::Write& w)
    {
        const auto from = static_cast<std::size_t>(2 * w.from);
        if (w.atEnd) {
            ASSERT_EQ(from, frames.size()) << "a write at the end starts where the last ended";
        }
        ASSERT_LE(from, frames.size()) << "a write over others starts within what was written";
        frames.resize(from); // a write over the rest replaces it
        frames.insert(frames.end(), w.samples.begin(), w.samples.end());
        ++writes;
    }
};

/// One sound asked for: when, its samples and its delay (frames).
struct Asked {
    std::chrono::milliseconds at;
    int frames;
    float tag;
    long delay = 0;
};

struct Row {
    const char* what;
    std::vector<Asked> sounds;
    std::vector<bool> atEnd;             ///< how each was written
    std::vector<long long> expectedFrom; ///< the frame each sound starts at in the stream
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.what;
}

class WholeWritesTest : public ::testing::TestWithParam<Row> {};

TEST_P(WholeWritesTest, TheStreamHoldsEverySoundFromWhereItWasAskedSummedWithTheOthers)
{
    const Row& row = GetParam();
    WholeWrites writes;
    Mixer mixer;
    Server server;
    std::vector<float> expected;
    for (std::size_t k = 0; k < row.sounds.size(); ++k) {
        const Asked& a = row.sounds[k];
        const auto now = kStart + a.at;
        mixer.add(tagged(a.frames, a.tag), a.delay);
        WholeWrites::Write w = writes.next(mixer, now);
        EXPECT_FALSE(mixer.playing()) << "the mixer is left empty";
        EXPECT_EQ(w.atEnd, row.atEnd[k]) << "sound " << k;
        server.take(w);
        writes.written(std::move(w), now);
        // Where the sound should be: summed into what is expected.
        const auto start = static_cast<std::size_t>(2 * (row.expectedFrom[k] + a.delay));
        const Samples s = tagged(a.frames, a.tag);
        expected.resize(std::max(expected.size(), start + s.size()), 0.0f);
        for (std::size_t i = 0; i < s.size(); ++i)
            expected[start + i] += s[i];
    }
    ASSERT_EQ(server.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_FLOAT_EQ(server.frames[i], expected[i]) << "frame " << i / 2 << (i % 2 ? " right" : " left");
    EXPECT_EQ(writes.end(), static_cast<long long>(expected.size() / 2));
    EXPECT_EQ(server.writes, static_cast<int>(row.sounds.size())) << "one write a sound";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WholeWritesTest,
    ::testing::Values(
        Row{"alone", {{0ms, 35 * kMs, 0.1f}}, {true}, {0}},
        // The first heard to its end (35 ms) before the second: after it, at the end.
        Row{"one after the other", {{0ms, 35 * kMs, 0.1f}, {100ms, 25 * kMs, 0.2f}}, {true, true}, {0, 35 * kMs}},
        // The second 10 ms into the first: over it, 10 ms ahead of what is heard.
        Row{"over another", {{0ms, 35 * kMs, 0.1f}, {10ms, 25 * kMs, 0.2f}}, {true, false}, {0, 20 * kMs}},
        // Over a short one that ends before the new one: the stream grows to the new one's end.
        Row{"over one that ends first", {{0ms, 30 * kMs, 0.1f}, {10ms, 90 * kMs, 0.2f}}, {true, false}, {0, 20 * kMs}},
        // Three, each over the others.
        Row{"three at once",
            {{0ms, 250 * kMs, 0.1f}, {20ms, 35 * kMs, 0.2f}, {22ms, 25 * kMs, 0.3f}},
            {true, false, false},
            {0, 30 * kMs, 32 * kMs}},
        // Asked to wait (the next brick after an outcome): silence first, then the sound.
        Row{"with a wait", {{0ms, 35 * kMs, 0.1f, 0}, {5ms, 30 * kMs, 0.2f, 100 * kMs}}, {true, false}, {0, 15 * kMs}},
        // Over one that ends within the 10 ms ahead: at its end, as if it had run dry.
        Row{"at the end of one nearly heard", {{0ms, 20 * kMs, 0.1f}, {12ms, 25 * kMs, 0.2f}}, {true, true}, {0, 20 * kMs}}),
    [](const ::testing::TestParamInfo<Row>& row) {
        std::string name = row.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(WholeWrites, ReckonsWhatIsHeardFromTheLastWriteToAStreamThatRanDry)
{
    WholeWrites writes;
    Mixer mixer;
    EXPECT_TRUE(writes.allHeard(kStart)) << "nothing written";
    mixer.add(tagged(35 * kMs, 0.1f), 0);
    writes.written(writes.next(mixer, kStart), kStart);
    EXPECT_EQ(writes.heardAt(kStart + 10ms), 10 * kMs);
    EXPECT_FALSE(writes.allHeard(kStart + 34ms));
    EXPECT_TRUE(writes.allHeard(kStart + 35ms));
    EXPECT_EQ(writes.heardAt(kStart + 1s), 35 * kMs) << "no more than was written";
    // Quiet a while, then another: heard from where it was written, from then on.
    mixer.add(tagged(25 * kMs, 0.2f), 0);
    writes.written(writes.next(mixer, kStart + 2s), kStart + 2s);
    EXPECT_EQ(writes.heardAt(kStart + 2s), 35 * kMs);
    EXPECT_EQ(writes.heardAt(kStart + 2s + 5ms), 40 * kMs);
    // A new stream starts from nothing.
    writes.restart();
    EXPECT_EQ(writes.end(), 0);
    EXPECT_TRUE(writes.allHeard(kStart + 2s + 5ms));
}

} // namespace
