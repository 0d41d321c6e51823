// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/synth.h"

#include <chrono>
#include <vector>

namespace sound {

/// The sounds being played, summed and clipped into the blocks an output asks for, and held to the
/// clock: an output that takes samples faster than it plays them (a null device, a file) is told to
/// wait rather than spin a core. No thread, no device: the time is handed in.
class Mixer {
public:
    using Clock = std::chrono::steady_clock;
    /// How far ahead of the clock the samples may be handed out.
    static constexpr Clock::duration kLead = std::chrono::milliseconds(100);

    /// Plays `samples` (stereo frames, interleaved) from `delay` frames into what comes next.
    void add(Samples samples, long delay);
    /// Fills `out` with `frames` stereo frames at `now`: the sounds summed, clipped to -1..1, each moved
    /// on; a sound played to its end goes. Returns when the output may next ask: an output that asks
    /// sooner is ahead of the clock by more than the lead, and is held until then.
    Clock::time_point mix(float* out, int frames, Clock::time_point now);
    /// The same, the sounds added to what `out` holds (what was made of it before, to be made anew).
    Clock::time_point mixInto(float* out, int frames, Clock::time_point now);
    /// The clock starts anew: an output was just opened.
    void restart(Clock::time_point now);
    /// Nothing more to play.
    void clear() { voices_.clear(); }

    /// Whether something is left to play.
    bool playing() const { return !voices_.empty(); }
    /// Frames to the end of what is left to play, waits included.
    long framesLeft() const;
    /// Whether the output stopped asking for samples: something is left to play, and it has not asked
    /// for longer than `bound` (its server no longer answers).
    bool stalled(Clock::time_point now, Clock::duration bound) const;
    /// Whether nothing has been added nor played for `quiet`.
    bool quietFor(Clock::time_point now, Clock::duration quiet) const;
    /// Notes a sound added now, to be played.
    void heard(Clock::time_point now) { lastSound_ = now; }

private:
    /// One sound: its samples and the next to play, negative while it waits to start.
    struct Voice {
        Samples samples;
        long next = 0;
    };
    std::vector<Voice> voices_;
    Clock::time_point lastSound_; ///< when a sound was last added or played
    Clock::time_point lastAsked_; ///< when the output last asked for samples
    Clock::time_point paceStart_; ///< when the pace was last started
    long long paceFrames_ = 0;    ///< frames handed out since then
};

} // namespace sound
