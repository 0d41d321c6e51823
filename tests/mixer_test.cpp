// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer an output asks for its samples: each sound starts where it was asked to, sounds sum and
// clip, an output that takes samples faster than it plays them is held to the clock, and one that
// stops asking while a sound waits is found stalled. The clock is the test's own.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using sound::Mixer;
using sound::Samples;
using namespace std::chrono_literals;

const Mixer::Clock::time_point kStart{std::chrono::hours(1)};

/// One sound: `frames` stereo frames of `left` and `right`.
Samples constant(int frames, float left, float right)
{
    Samples s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(left);
        s.push_back(right);
    }
    return s;
}

/// Mixes `frames` frames in blocks of `block`, all at `now`, and returns them, interleaved.
std::vector<float> mixAll(Mixer& mixer, int frames, int block, Mixer::Clock::time_point now = kStart)
{
    std::vector<float> out;
    std::vector<float> buffer(static_cast<std::size_t>(2 * block));
    for (int done = 0; done < frames; done += block) {
        mixer.mix(buffer.data(), block, now);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    return out;
}

struct StartRow {
    long delay; ///< frames
    int block;  ///< frames an output asks for at a time
};

class MixerStartTest : public ::testing::TestWithParam<StartRow> {};

TEST_P(MixerStartTest, ASoundsFirstSampleComesWhereItWasAskedFor)
{
    const auto [delay, block] = GetParam();
    Mixer mixer;
    Samples click = constant(3, 0.0f, 0.0f);
    click[0] = 0.5f;   // its first frame: left
    click[1] = -0.25f; //                  right
    mixer.add(click, delay);
    const std::vector<float> out = mixAll(mixer, static_cast<int>(std::max(0L, delay)) + 2 * block, block);
    long first = -1;
    for (std::size_t i = 0; i < out.size() && first < 0; ++i)
        if (out[i] != 0.0f)
            first = static_cast<long>(i);
    const long start = std::max(0L, delay);
    EXPECT_EQ(first, 2 * start) << "the sound started at frame " << first / 2;
    EXPECT_EQ(out[static_cast<std::size_t>(2 * start)], 0.5f);
    EXPECT_EQ(out[static_cast<std::size_t>(2 * start + 1)], -0.25f);
    EXPECT_FALSE(mixer.playing());  // played to its end, it goes
}

INSTANTIATE_TEST_SUITE_P(Delays, MixerStartTest,
                         ::testing::Values(StartRow{0, 512}, StartRow{1, 512}, StartRow{511, 512}, StartRow{512, 512},
                                           StartRow{513, 512}, StartRow{1000, 256}, StartRow{48000, 4096},
                                           StartRow{-20, 512} /* a delay already past starts at once */));

struct SumRow {
    float a, b;     ///< two sounds at once
    float heard;    ///< what the output gets
};

class MixerSumTest : public ::testing::TestWithParam<SumRow> {};

TEST_P(MixerSumTest, TwoSoundsAtOnceSumAndClip)
{
    const auto [a, b, heard] = GetParam();
    Mixer mixer;
    mixer.add(constant(600, a, -a), 0);
    mixer.add(constant(600, b, -b), 0);
    const std::vector<float> out = mixAll(mixer, 512, 512);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        ASSERT_FLOAT_EQ(out[i], heard) << "at frame " << i / 2;
        ASSERT_FLOAT_EQ(out[i + 1], -heard) << "at frame " << i / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, MixerSumTest,
                         ::testing::Values(SumRow{0.3f, 0.2f, 0.5f}, SumRow{0.7f, 0.6f, 1.0f}, SumRow{1.0f, 1.0f, 1.0f},
                                           SumRow{-0.8f, -0.5f, -1.0f}, SumRow{0.9f, -0.4f, 0.5f},
                                           SumRow{0.0f, 0.0f, 0.0f}));

TEST(Mixer, ASoundThatEndsMidBlockLeavesSilenceAfterIt)
{
    Mixer mixer;
    mixer.add(constant(100, 0.5f, 0.5f), 10);
    const std::vector<float> out = mixAll(mixer, 512, 512);
    for (int frame = 0; frame < 512; ++frame) {
        const float expected = frame >= 10 && frame < 110 ? 0.5f : 0.0f;
        ASSERT_EQ(out[static_cast<std::size_t>(2 * frame)], expected) << "at frame " << frame;
    }
    EXPECT_FALSE(mixer.playing());
}

struct PaceRow {
    int block; ///< frames the output takes at a time
};

class MixerPaceTest : public ::testing::TestWithParam<PaceRow> {};

TEST_P(MixerPaceTest, AnOutputThatTakesEverythingAtOnceGetsNoMoreThanRealTimeAndTheLead)
{
    // A null device, or a file: it asks again the moment it is let, and waits only as long as told.
    const int block = GetParam().block;
    Mixer mixer;
    mixer.add(constant(10 * sound::kRate, 0.1f, 0.1f), 0);
    std::vector<float> buffer(static_cast<std::size_t>(2 * block));
    auto now = kStart;
    long long handed = 0;
    const long long lead = sound::kRate / 10, tolerance = block + 1;
    for (int asks = 0; asks < 2000; ++asks) {
        const auto next = mixer.mix(buffer.data(), block, now);
        handed += block;
        const double elapsed = std::chrono::duration<double>(now - kStart).count();
        ASSERT_LE(handed, static_cast<long long>(elapsed * sound::kRate) + lead + tolerance)
            << "after " << asks << " asks, " << elapsed << " s";
        if (next > now)
            now = next;  // held until then
    }
    // And it gets real time: not held back more than the lead either.
    const double elapsed = std::chrono::duration<double>(now - kStart).count();
    EXPECT_GE(handed, static_cast<long long>(elapsed * sound::kRate));
}

INSTANTIATE_TEST_SUITE_P(Blocks, MixerPaceTest, ::testing::Values(PaceRow{256}, PaceRow{512}, PaceRow{4096}));

TEST(Mixer, AnOutputThatFellBehindIsNotHeldToCatchUp)
{
    Mixer mixer;
    mixer.add(constant(sound::kRate, 0.1f, 0.1f), 0);
    std::vector<float> buffer(1024);
    mixer.mix(buffer.data(), 512, kStart);
    // It asks again a second later (a busy machine): the clock starts anew, it is not told to wait.
    const auto late = kStart + 1s;
    EXPECT_LE(mixer.mix(buffer.data(), 512, late), late);
    // And an output just opened starts the clock anew too.
    mixer.restart(late + 5s);
    EXPECT_LE(mixer.mix(buffer.data(), 512, late + 5s), late + 5s);
}

struct StallRow {
    bool playing;                  ///< a sound waits to be played
    Mixer::Clock::duration silent; ///< since the output last asked
    bool stalled;
};

class MixerStallTest : public ::testing::TestWithParam<StallRow> {};

TEST_P(MixerStallTest, AnOutputIsStalledWhenItStopsAskingWhileASoundWaits)
{
    const auto [playing, silent, stalled] = GetParam();
    Mixer mixer;
    std::vector<float> buffer(1024);
    mixer.mix(buffer.data(), 512, kStart);  // it asked last then
    if (playing)
        mixer.add(constant(480, 0.5f, 0.5f), 0);
    EXPECT_EQ(mixer.stalled(kStart + silent, 2s), stalled);
}

INSTANTIATE_TEST_SUITE_P(Rows, MixerStallTest,
                         ::testing::Values(StallRow{true, 1900ms, false}, StallRow{true, 2000ms, false},
                                           StallRow{true, 2100ms, true}, StallRow{true, 60s, true},
                                           StallRow{false, 60s, false}));

TEST(Mixer, IsQuietOnceNothingWasAddedNorPlayedForAWhile)
{
    Mixer mixer;
    std::vector<float> buffer(1024);
    mixer.add(constant(100, 0.5f, 0.5f), 0);
    mixer.heard(kStart);
    EXPECT_FALSE(mixer.quietFor(kStart + 10s, 1500ms));  // still to be played
    mixer.mix(buffer.data(), 512, kStart + 10ms);          // played to its end
    EXPECT_FALSE(mixer.quietFor(kStart + 1400ms, 1500ms));
    EXPECT_TRUE(mixer.quietFor(kStart + 1500ms, 1500ms));
    mixer.heard(kStart + 2s);  // a sound added again
    EXPECT_FALSE(mixer.quietFor(kStart + 3s, 1500ms));
}

TEST(Mixer, MakesSoundsOverWhatIsAlreadyThereAndCountsWhatIsLeftWaitsIncluded)
{
    Mixer mixer;
    EXPECT_EQ(mixer.framesLeft(), 0);
    mixer.add(constant(100, 0.25f, 0.25f), 0);
    mixer.add(constant(50, 0.5f, 0.5f), 200); // waits 200 frames, then 50
    EXPECT_EQ(mixer.framesLeft(), 250);
    std::vector<float> out(2 * 250, 0.125f); // what an earlier write left there
    mixer.mixInto(out.data(), 250, kStart);
    EXPECT_FLOAT_EQ(out[0], 0.375f);       // over it: 0.125 + 0.25
    EXPECT_FLOAT_EQ(out[2 * 150], 0.125f); // between the two: what was there
    EXPECT_FLOAT_EQ(out[2 * 220], 0.625f); // the second over it
    EXPECT_FALSE(mixer.playing());
    EXPECT_EQ(mixer.framesLeft(), 0);
}

} // namespace
