// SPDX-License-Identifier: GPL-3.0-or-later
// The delay from an event of the game to its sound in the sound server's sink, measured with the
// game's own player and speaker against the default output, which ./bench makes a PulseAudio null
// sink of its own; the sink's monitor is recorded with parec.
//
//   tileroots_sound_delay [COUNT] [MONITOR]   COUNT of each (default 9), MONITOR speakers.monitor
//
// Three figures, medians with min–max and the 95th percentile, in ms: a hit when the output is closed
// (the game at rest: the output opens for it), a fall step while the output is open (the game
// falling), and a move while a fall step still sounds (heard over it). Each is the
// time from the player being told the event to the first loud sample of its sound reaching the
// recording; the recording's own delay (parec's 5 ms blocks, and the pipe) is in it. Ends with
// status 2 when a sound was not heard at all.
#include "game/jeu.h"
#include "harness/parec.h"
#include "sound/player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int kRate = 48000;
constexpr int kChunkFrames = kRate / 200; // 5 ms

/// Records the monitor; notes when each sound began on each side: a loud sample after at least 50 ms of
/// quiet on that side.
class Recorder {
public:
    explicit Recorder(const std::string& monitor) : parec_(monitor, "s16le", 5)
    {
        if (parec_.out())
            thread_ = std::thread([this] { run(); });
    }
    ~Recorder()
    {
        stop_ = true;
        parec_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    bool recording() const { return started_; }
    /// The onsets heard after `from` on `side` (0 left, 1 right).
    std::vector<Clock::time_point> onsetsAfter(Clock::time_point from, int side)
    {
        std::lock_guard lock(mutex_);
        std::vector<Clock::time_point> after;
        for (auto t : onsets_[side])
            if (t >= from)
                after.push_back(t);
        return after;
    }

private:
    void run()
    {
        std::vector<std::int16_t> chunk(kChunkFrames * 2);
        long quietFrames[2] = {kRate, kRate}; // long quiet before the first sound
        while (!stop_ && std::fread(chunk.data(), sizeof(std::int16_t), chunk.size(), parec_.out()) == chunk.size()) {
            const auto arrived = Clock::now();
            started_ = true;
            for (int i = 0; i < kChunkFrames; ++i) {
                for (int side = 0; side < 2; ++side) {
                    const int loud = std::abs(chunk[2 * i + side]);
                    if (loud > 1500) {
                        if (quietFrames[side] >= kRate / 20) {
                            std::lock_guard lock(mutex_);
                            onsets_[side].push_back(arrived -
                                                    std::chrono::microseconds((kChunkFrames - i) * 1'000'000L / kRate));
                        }
                        quietFrames[side] = 0;
                    } else if (loud < 150) {
                        ++quietFrames[side];
                    }
                }
            }
        }
    }

    harness::Parec parec_;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> started_ = false;
    std::mutex mutex_;
    std::vector<Clock::time_point> onsets_[2];
};

/// The delays from each of `asked` to the first onset after it on `side`, in ms; a sound never heard
/// is left out.
std::vector<double> delays(Recorder& recorder, const std::vector<Clock::time_point>& asked, int side = 0)
{
    std::vector<double> found;
    for (auto t : asked) {
        const auto onsets = recorder.onsetsAfter(t, side);
        if (!onsets.empty())
            found.push_back(std::chrono::duration<double, std::milli>(onsets.front() - t).count());
    }
    return found;
}

/// Prints one line; false if a sound was not heard.
bool print(const char* what, std::vector<double> ms, std::size_t asked)
{
    if (ms.empty()) {
        std::printf("| %s | not heard (0 of %zu) |\n", what, asked);
        return false;
    }
    std::sort(ms.begin(), ms.end());
    const double p95 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(ms.size())))];
    std::printf("| %s | %.1f (%.1f–%.1f) | %.1f | %zu of %zu heard |\n", what, ms[ms.size() / 2], ms.front(),
                ms.back(), p95, ms.size(), asked);
    return ms.size() == asked;
}

} // namespace

int main(int argc, char* argv[])
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string monitor = argc > 2 ? argv[2] : "speakers.monitor";
    Recorder recorder(monitor);
    for (int i = 0; i < 200 && !recorder.recording(); ++i)
        std::this_thread::sleep_for(10ms);
    if (!recorder.recording()) {
        std::fprintf(stderr, "tileroots_sound_delay: nothing recorded from %s\n", monitor.c_str());
        return 1;
    }
    std::unique_ptr<sound::Speaker> speaker = sound::SystemSpeaker();
    if (!speaker) {
        std::fprintf(stderr, "tileroots_sound_delay: built without sound\n");
        return 1;
    }
    sound::Player player(std::move(speaker), true);

    // A hit with the output closed: each after the output has closed again (1.5 s of quiet).
    std::vector<Clock::time_point> closed;
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(2500ms);
        closed.push_back(Clock::now());
        player.hear({.kind = jeu::Event::Kind::Hit, .column = 3});
    }
    // Fall steps while the output is open: one every 200 ms, as a fast fall.
    std::this_thread::sleep_for(600ms);
    std::vector<Clock::time_point> open;
    for (int i = 0; i < count + 1; ++i) {
        const auto now = Clock::now();
        player.hear({.kind = jeu::Event::Kind::Fell, .column = 3, .count = 5});
        if (i > 0) // the first opened the output again
            open.push_back(now);
        std::this_thread::sleep_for(200ms);
    }
    // A move while a fall step sounds: the step on the left, the move 15 ms later on the right, heard
    // over the step's end.
    std::vector<Clock::time_point> over;
    for (int i = 0; i < count; ++i) {
        player.hear({.kind = jeu::Event::Kind::Fell, .column = 1, .count = 5});
        std::this_thread::sleep_for(15ms);
        over.push_back(Clock::now());
        player.hear({.kind = jeu::Event::Kind::Moved, .column = jeu::kColumns});
        std::this_thread::sleep_for(200ms);
    }
    std::this_thread::sleep_for(1s);

    std::printf("| event to its sound in the sink (ms) | median (min–max) | p95 | |\n|---|---|---|---|\n");
    const bool allClosed = print("a hit, the output closed", delays(recorder, closed), closed.size());
    const bool allOpen = print("a fall step, the output open", delays(recorder, open), open.size());
    const bool allOver = print("a move over a fall step", delays(recorder, over, 1), over.size());
    return allClosed && allOpen && allOver ? 0 : 2;
}
