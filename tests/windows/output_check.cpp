// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound output on Windows through a whole life, as the game uses it, for a test that
// watches the sound server's streams meanwhile: each moment is said on stdout, as the Unix time it
// began (Wine's clock is the host's), then its name:
//   quiet     200 ms with no sound asked for
//   step      a fall step's sound (35 ms), then 400 ms
//   overlap   the loss (940 ms), and 100 ms into it a hit (250 ms), then 2500 ms (Wine's sound
//             driver counts what is left to play a third slower than it plays)
//   ending    the loss again; 100 ms into it the speaker goes
//   ended     the speaker's end has returned: "ended MS ms", how long it took; then 300 ms
// and last "threads BEFORE AFTER": the program's threads before the speaker and right after its end
// (a first speaker's life before them leaves the system's audio the threads it keeps for the
// program). Exit status 0.
#include "sound/speaker.h"

#include <windows.h>
// after windows.h
#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;

void say(const char* what)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%.3f %s\n", std::chrono::duration<double>(now).count(), what);
    std::fflush(stdout);
}

/// This program's threads, as Windows lists them.
int threads()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

} // namespace

int main()
{
    using sound::Cue;
    using sound::Sound;
    const Cue step{Sound::Step, 3, 5};
    const Cue loss{Sound::Loss, 3, 0};
    const Cue hit{Sound::Hit, 4, 0};
    {
        auto first = sound::SystemSpeaker();
        first->play(step, 0);
        std::this_thread::sleep_for(300ms);
    }
    const int before = threads();
    auto speaker = sound::SystemSpeaker();
    say("quiet");
    std::this_thread::sleep_for(200ms);
    say("step");
    speaker->play(step, 0);
    std::this_thread::sleep_for(400ms);
    say("overlap");
    speaker->play(loss, 0);
    std::this_thread::sleep_for(100ms);
    speaker->play(hit, 0);
    std::this_thread::sleep_for(2500ms);
    say("ending");
    speaker->play(loss, 0);
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    speaker.reset();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const int after = threads();
    char ended[48];
    std::snprintf(ended, sizeof ended, "ended %lld ms", static_cast<long long>(took.count()));
    say(ended);
    // The program stays a moment, its server's streams looked at: none is left.
    std::this_thread::sleep_for(300ms);
    std::printf("threads %d %d\n", before, after);
    return 0;
}
