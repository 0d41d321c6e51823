// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sound {

/// A playback stream on the desktop's PulseAudio server (or PipeWire's PulseAudio layer), through
/// libpulse, loaded when the first sound plays like SDL. Unlike SDL's output, it asks for nothing on
/// its own: the game writes while a sound plays and nothing between sounds, so that no thread of the
/// game wakes while nothing sounds. No call waits on the server: each returns at once, and the server's
/// answers are told through `poke`, on PulseAudio's own thread with PulseAudio's lock held. `poke` may
/// take the caller's own lock: no call of the stream but `unanswered` (which takes no lock) may then be
/// made with that lock held.
class PulseStream {
public:
    enum class State {
        Connecting, ///< waiting for the server
        Ready,      ///< it plays what is written
        Refused,    ///< no server answered: the game may play elsewhere
        Failed,     ///< the server went away, or refused the stream
    };
    using Poke = std::function<void()>;

    /// Starts connecting to the default server (never spawning one), the stream at `rate` frames a
    /// second of two floats; null, with the reason in `error`, where libpulse cannot be loaded.
    static std::unique_ptr<PulseStream> Connect(int rate, Poke poke, std::string& error);
    /// Disconnects; returns at once whatever the server does.
    ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    State state() const;
    /// Why it is Refused or Failed.
    std::string error() const;
    using Clock = std::chrono::steady_clock;

    /// Hands `bytes` to the server: after what was written before, or from byte `at` of the stream
    /// (over what was written there, played or not: the server plays it anew where it can); false
    /// once it failed. The stream's bytes count from its start: a stream that ran dry waits for more
    /// where it stopped.
    bool write(const float* samples, std::size_t bytes, std::int64_t at = -1);
    /// How long the server has not answered since a write (zero when it has): a server that stopped
    /// does not answer. Takes no lock.
    Clock::duration unanswered(Clock::time_point now) const;

    struct Library;

private:
    PulseStream() = default;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace sound
