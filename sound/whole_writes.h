// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/mixer.h"

#include <vector>

namespace sound {

/// What to hand a sound server's stream that takes each sound whole, at once, rather than asking for
/// a block at a time: a stream whose frames count from its start, that plays from where it stopped
/// when it ran dry, and that takes a write over frames already written (the server plays them anew).
/// A sound asked for after what was written has been heard goes after it; one asked for while others
/// still play goes over them, from a little ahead of what is heard, the rest of those made anew with
/// it. What is heard is reckoned by the clock from the last write to a stream that had run dry. No
/// thread, no device: the time is handed in.
class WholeWrites {
public:
    using Clock = Mixer::Clock;
    /// How far ahead of what is heard a sound goes over others: the server may have taken a little
    /// more towards its speaker than the clock says, and the write takes a moment to reach it (a
    /// write over what the sink has taken makes the server take it back, which a busy server may do
    /// late: a click).
    static constexpr long long kAheadFrames = kRate * 10 / 1000;

    /// One write: from which frame of the stream (at the end of what was written, or over it).
    struct Write {
        long long from = 0;
        bool atEnd = true;
        std::vector<float> samples; ///< stereo frames, interleaved
    };

    /// What the mixer holds, made to its end for a write at `now`; the mixer is left empty.
    Write next(Mixer& mixer, Clock::time_point now);
    /// The write was handed to the stream.
    void written(Write write, Clock::time_point now);
    /// A new stream: nothing written.
    void restart() { *this = WholeWrites(); }

    /// The frame heard at `now`, by the clock (at most the end of what was written).
    long long heardAt(Clock::time_point now) const;
    /// Whether all that was written has been heard by `now`.
    bool allHeard(Clock::time_point now) const { return heardAt(now) >= end_; }
    /// The frames written.
    long long end() const { return end_; }

private:
    long long end_ = 0;          ///< frames written
    std::vector<float> last_;    ///< the last write's samples
    long long lastFrom_ = 0;     ///< and its first frame
    long long anchorFrame_ = 0;  ///< a frame heard at `anchorTime_`: the start of a write to a dry stream
    Clock::time_point anchorTime_;
};

} // namespace sound
