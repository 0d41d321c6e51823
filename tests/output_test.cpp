// SPDX-License-Identifier: GPL-3.0-or-later
// The system's output against a real sound server (a PulseAudio of the test's own, its null sink
// recorded): the stream opens at the first sound of a game and stays open through its steps, closes
// after a moment of quiet (after a loss, in the explanations), wakes no thread of the game between two
// sounds, and plays sounds over each other whole, each at once; its end leaves no thread behind. And
// where the player names SDL's output, SDL's plays them.
#include "harness/parec.h"
#include "sound/player.h"
#include "sound/synth.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// What the command prints.
std::string output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

/// The streams playing on the server: one line each.
int streams()
{
    const std::string list = output("pactl list short sink-inputs");
    return static_cast<int>(std::count(list.begin(), list.end(), '\n'));
}

/// Waits up to `bound` for the server to hold `count` streams.
bool streamsBecome(int count, std::chrono::milliseconds bound)
{
    const auto end = Clock::now() + bound;
    while (streams() != count) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

/// Calls `each` with the folder in /proc of every thread of this process.
template <typename Each>
void forEachThread(Each each)
{
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* t = tasks ? readdir(tasks) : nullptr)
        if (t->d_name[0] != '.')
            each(std::string("/proc/self/task/") + t->d_name);
    if (tasks)
        closedir(tasks);
}

/// The times every thread of this process was switched out, as the kernel counts them.
long switches()
{
    long total = 0;
    forEachThread([&total](const std::string& task) {
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
    });
    return total;
}

/// The threads of this process, by name.
std::vector<std::string> threads()
{
    std::vector<std::string> names;
    forEachThread([&names](const std::string& task) {
        std::ifstream comm(task + "/comm");
        std::getline(comm, names.emplace_back());
    });
    std::sort(names.begin(), names.end());
    return names;
}

/// The sink's monitor, recorded as floats, from its start.
class Recording {
public:
    Recording() : parec_("speakers.monitor", "float32le", 100)
    {
        if (parec_.out())
            thread_ = std::thread([this] {
                float chunk[480];
                while (std::fread(chunk, sizeof(float), 480, parec_.out()) == 480) {
                    std::lock_guard lock(mutex_);
                    samples_.insert(samples_.end(), chunk, chunk + 480);
                }
            });
        // The monitor's first samples may take a second or two to come.
        for (int i = 0; i < 500 && frames() == 0; ++i)
            std::this_thread::sleep_for(10ms);
    }
    std::size_t frames()
    {
        std::lock_guard lock(mutex_);
        return samples_.size() / 2;
    }
    ~Recording() { stop(); }
    std::vector<float> stop()
    {
        parec_.stop();
        if (thread_.joinable())
            thread_.join();
        std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    harness::Parec parec_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<float> samples_;
};

/// The first frame of `side` (0 left, 1 right) louder than a whisper, or -1.
long onset(const std::vector<float>& samples, int side)
{
    for (std::size_t i = static_cast<std::size_t>(side); i < samples.size(); i += 2)
        if (std::fabs(samples[i]) > 1e-3f)
            return static_cast<long>(i / 2);
    return -1;
}

/// The first frame of the last sound on `side` that began before `before` after 50 ms of quiet, or -1.
long lastOnsetBefore(const std::vector<float>& samples, int side, long before)
{
    long found = -1, quiet = 0;
    for (long f = 0; f < before && 2 * f + side < static_cast<long>(samples.size()); ++f) {
        if (std::fabs(samples[static_cast<std::size_t>(2 * f + side)]) > 1e-3f) {
            if (quiet >= sound::kRate / 20)
                found = f;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

/// How far `side` of the recording from `from` is from `side` of `sound`: the loudness of the
/// difference against the sound's own (0 for the same samples; a sound shifted or cut by a few
/// milliseconds is about 1).
double difference(const std::vector<float>& recorded, long from, const sound::Samples& sound, int side)
{
    double off = 0, own = 0;
    for (std::size_t i = static_cast<std::size_t>(side); i < sound.size(); i += 2) {
        const std::size_t at = 2 * static_cast<std::size_t>(from) + i;
        const double heard = at < recorded.size() ? recorded[at] : 0.0;
        off += (heard - sound[i]) * (heard - sound[i]);
        own += static_cast<double>(sound[i]) * sound[i];
    }
    return std::sqrt(off / own);
}

/// Where `sound` starts on `side` of the recording, first heard at `loud` (its first frames fade in, a
/// little before): the frame where it matches best, and how well.
struct Match {
    long from = -1;
    double difference = 1e9;
    /// Within 5 %: a sound whose rest was not made anew is 45 % off; the recording of a whole one has
    /// been seen 1.1 % off at times on a busy machine, which this test does not explain.
    bool whole() const { return difference < 0.05; }
};
Match start(const std::vector<float>& recorded, long loud, const sound::Samples& sound, int side)
{
    Match best;
    for (long from = std::max(0L, loud - 400); from <= loud + 50; ++from) {
        const double d = difference(recorded, from, sound, side);
        if (d < best.difference)
            best = {from, d};
    }
    return best;
}

const jeu::Event kStep{.kind = jeu::Event::Kind::Fell, .column = 1, .count = 5};
const jeu::Event kMove{.kind = jeu::Event::Kind::Moved, .column = 5};

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("PULSE_SERVER"))
            GTEST_SKIP() << "no sound server of the test's own (run through with_pulseaudio.sh)";
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(OutputTest, OpensAtAGamesFirstSoundStaysOpenThroughItsStepsAndClosesAfterAMomentOfQuiet)
{
    sound::Player player(sound::SystemSpeaker(), true);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(streams(), 0) << "a fresh window holds no stream";
    player.hear({.kind = jeu::Event::Kind::Launched, .column = 3});
    ASSERT_TRUE(streamsBecome(1, 1s)) << "the first sound opened no stream";
    const std::string first = output("pactl list short sink-inputs");
    // A fall: a step every 200 ms for 2 s, on the same stream all along.
    for (int i = 0; i < 10; ++i) {
        player.hear(kStep);
        std::this_thread::sleep_for(200ms);
        ASSERT_EQ(output("pactl list short sink-inputs"), first) << "the stream was made again at step " << i;
    }
    // The game lost, or the explanations open: quiet. Still open a second later, gone soon after.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(streams(), 1) << "closed before a moment of quiet";
    EXPECT_TRUE(streamsBecome(0, 2s)) << "still open 3 s after the last sound";
    // The next game opens it again.
    player.hear({.kind = jeu::Event::Kind::Launched, .column = 3});
    EXPECT_TRUE(streamsBecome(1, 1s)) << "the next game's first sound opened no stream";
}

TEST_F(OutputTest, WakesNoThreadBetweenTwoSounds)
{
    sound::Player player(sound::SystemSpeaker(), true);
    player.hear(kStep);
    ASSERT_TRUE(streamsBecome(1, 1s));
    std::this_thread::sleep_for(200ms); // the step heard to its end
    const long before = switches();
    std::this_thread::sleep_for(1s);    // the stream open, nothing to play
    const long woken = switches() - before;
    // This thread's sleep is one; the output's thread looks twice a second whether it should close.
    EXPECT_LE(woken, 6) << "the game's threads woke " << woken << " times in a second of quiet";
    EXPECT_EQ(streams(), 1) << "the stream closed: the second measured nothing";
}

TEST_F(OutputTest, SoundsOverEachOtherAreHeardWholeEachAtOnce)
{
    Recording recording;
    sound::Player player(sound::SystemSpeaker(), true);
    player.hear(kStep); // the stream opens, then a step: left
    std::this_thread::sleep_for(300ms);
    const auto stepAsked = Clock::now();
    player.hear(kStep);
    std::this_thread::sleep_for(15ms);
    const auto moveAsked = Clock::now();
    player.hear(kMove); // right, while the step sounds
    std::this_thread::sleep_for(400ms);
    const std::vector<float> heard = recording.stop();

    const sound::Samples step = sound::Render(sound::CueFor(kStep));
    const sound::Samples move = sound::Render(sound::CueFor(kMove));
    // The move (on the right alone), and the step under it (on the left alone).
    const long moveLoud = onset(heard, 1);
    ASSERT_GT(moveLoud, 0) << "the move was not heard";
    const long stepAt = lastOnsetBefore(heard, 0, moveLoud);
    ASSERT_GT(stepAt, 0) << "the step was not heard before the move";
    // Each whole, sample for sample, where it starts.
    const Match stepFrom = start(heard, stepAt, step, 0);
    const Match moveFrom = start(heard, moveLoud, move, 1);
    ASSERT_TRUE(stepFrom.whole()) << "the step was not heard whole under the move: at best "
                                  << 100 * stepFrom.difference << " % off";
    ASSERT_TRUE(moveFrom.whole()) << "the move was not heard whole: at best " << 100 * moveFrom.difference << " % off";
    const long moveAt = moveFrom.from;
    // The move after the step as it was asked, 25 ms at most later than that.
    const double askedApart = std::chrono::duration<double, std::milli>(moveAsked - stepAsked).count();
    const double heardApart = static_cast<double>(moveAt - stepFrom.from) * 1000.0 / sound::kRate;
    EXPECT_GE(heardApart, askedApart - 1.0);
    EXPECT_LE(heardApart, askedApart + 25.0) << "the move came " << heardApart - askedApart << " ms late";
}

TEST_F(OutputTest, TheSpeakersEndLeavesNoThreadOfItsOwnBehind)
{
    // A speaker gone while a sound plays on the game's own stream, or in the quiet after one (its
    // output closed) on that stream and on SDL's output: its thread, and the output's, are gone with
    // it, none left for the program's end to stop halfway. (SDL's output, ended while it plays, first
    // plays out what it holds: the speaker does not wait for that.)
    struct Case {
        const char* driver;              // SDL_AUDIODRIVER, or none for the game's own stream
        std::chrono::milliseconds after; // from the sound to the speaker's end
        int times;
    };
    for (const Case c : {Case{nullptr, 100ms, 5}, Case{nullptr, 2500ms, 1}, Case{"pulseaudio", 2500ms, 1}}) {
        if (c.driver)
            setenv("SDL_AUDIODRIVER", c.driver, 1);
        for (int i = 0; i < c.times; ++i) {
            const std::vector<std::string> before = threads();
            {
                sound::Player player(sound::SystemSpeaker(), true);
                player.hear(kMove);
                std::this_thread::sleep_for(c.after);
            }
            EXPECT_EQ(threads(), before) << (c.driver ? "SDL's output" : "the game's own stream") << ", "
                                         << c.after.count() << " ms after a sound, end " << i;
        }
    }
}

TEST_F(OutputTest, PlaysThroughSdlWhereThePlayerNamesSdlsOutput)
{
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    Recording recording;
    {
        sound::Player player(sound::SystemSpeaker(), true);
        player.hear(kMove);
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(output("pactl list sink-inputs").find("Sons du jeu"), std::string::npos)
            << "the game's own stream, not SDL's";
    }
    const std::vector<float> heard = recording.stop();
    const long moveAt = onset(heard, 1);
    ASSERT_GE(moveAt, 0) << "SDL's output played nothing";
    // The move's loudness, on its side (SDL makes its own blocks of it: not sample for sample).
    const sound::Samples move = sound::Render(sound::CueFor(kMove));
    double made = 0, got = 0, otherSide = 0;
    for (std::size_t i = 0; i < move.size(); i += 2) {
        made += move[i + 1] * move[i + 1];
        const std::size_t at = 2 * static_cast<std::size_t>(moveAt) + i;
        if (at + 1 < heard.size()) {
            got += heard[at + 1] * heard[at + 1];
            otherSide += heard[at] * heard[at];
        }
    }
    EXPECT_NEAR(got / made, 1.0, 0.2) << "not the move's loudness";
    EXPECT_LT(otherSide, made / 1000) << "heard on the left";
}

} // namespace
