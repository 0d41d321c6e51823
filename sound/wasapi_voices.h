// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/synth.h"

#include <chrono>
#include <memory>
#include <string>

namespace sound {

/// Windows' default sound device through its own audio API (shared mode): each sound gets a stream of
/// its own, written whole before it starts, and released as soon as it has been heard; the system
/// mixes sounds that overlap. Between two sounds no stream is open, so nothing of the game nor of the
/// system's audio wakes for it (an open stream is served every 10 ms, playing or not). All calls from
/// one thread, the one that opened it (COM is started there for it).
class WasapiVoices {
public:
    using Clock = std::chrono::steady_clock;

    /// The default device, ready for sounds; null, with the reason in `error`, where Windows has none
    /// or its audio does not answer.
    static std::unique_ptr<WasapiVoices> Open(std::string& error);
    /// Releases every stream, cutting what still plays.
    ~WasapiVoices();
    WasapiVoices(const WasapiVoices&) = delete;
    WasapiVoices& operator=(const WasapiVoices&) = delete;

    /// Plays `samples` (stereo frames at kRate, interleaved) at once on a stream of its own; false,
    /// with the reason in `error`, where no stream could be made on the default device (it is looked
    /// up again first where the one in use has gone).
    bool play(const Samples& samples, std::string& error);
    /// Releases the streams heard to their end by `now`; returns when the next one is due to end, or
    /// Clock::time_point::max() when none is left.
    Clock::time_point releaseHeard(Clock::time_point now);
    /// Whether a stream is still open.
    bool playing() const;

    struct Parts;

private:
    WasapiVoices();
    std::unique_ptr<Parts> parts_;
};

} // namespace sound
