// SPDX-License-Identifier: GPL-3.0-or-later
// When each sound began in a sound server's sink, by the wall clock, for a program outside (a game
// under Wine) whose events are dated by the same clock: records the sink's monitor with parec for
// SECONDS and prints, one a line, the time (seconds since the epoch) of each sound's first loud
// millisecond after at least 50 ms of quiet. A millisecond is dated when its 5 ms block is read: the
// recording's own delay (the block and the pipe) is in it.
//
//   tileroots_sink_onsets SECONDS [MONITOR]   MONITOR speakers.monitor
#include "harness/parec.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tileroots_sink_onsets SECONDS [MONITOR]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const std::string monitor = argc > 2 ? argv[2] : "speakers.monitor";
    harness::Parec parec(monitor, "s16le", 5);
    if (!parec.out()) {
        std::fprintf(stderr, "tileroots_sink_onsets: parec cannot be started\n");
        return 1;
    }
    constexpr int kFrames = 48;  // 1 ms at 48 kHz
    constexpr int kLoud = 300;   // of 32767: above the null sink's silence, below every sound of the game
    constexpr int kQuietMs = 50;
    std::int16_t block[2 * kFrames];
    int quietMs = kQuietMs;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end &&
           std::fread(block, sizeof block, 1, parec.out()) == 1) {
        bool loud = false;
        for (const std::int16_t sample : block)
            loud = loud || sample > kLoud || sample < -kLoud;
        if (loud && quietMs >= kQuietMs) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("%.4f\n", std::chrono::duration<double>(now).count());
            std::fflush(stdout);
        }
        quietMs = loud ? 0 : quietMs + 1;
    }
    return 0;
}
