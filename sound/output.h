// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/speaker.h"

#include <cstdint>
#include <memory>
#include <thread>

namespace sound {

/// Where the system's output is in its life: one state at a time.
enum class Phase : std::uint8_t {
    Closed,  ///< no output open: nothing to play yet, or quiet a while
    Opening, ///< the thread opens the output
    Open,    ///< the output plays what it is given
    Closing, ///< the thread closes the output
    Silent,  ///< no sound for the rest of the run: no output to open, or one that stopped answering
};

/// Where the output's thread is in its life.
enum class Run : std::uint8_t {
    Running, ///< it makes the sounds asked for and opens and closes the output
    Ending,  ///< the speaker is gone: it closes what it opened, and ends
    Ended,   ///< it is done, and returns
    Held,    ///< it is done, but stays to the end of the run with what it shares with an output
             ///< left to a server that stopped answering, which may yet call back into it
};

/// The system's output: a thread of its own makes the samples asked for, opens the output when there
/// is something to play and closes it again after a moment of quiet. Where a PulseAudio server (or
/// PipeWire's) answers, the output is a stream of its own that takes each sound whole as it is asked
/// for, so that nothing of the game wakes between sounds. On Windows each sound is a stream of its
/// own on the default device, written whole and released once heard (WasapiVoices): between sounds
/// no stream is open. Elsewhere (ALSA alone, or where the player names SDL's output with
/// SDL_AUDIODRIVER) it is SDL's, which asks for a block every 11 ms while it is open (on Windows it
/// is closed again as soon as the last sound has played). An output
/// that cannot be opened, or that stops answering, makes the rest of the run silent, said in one
/// line on stderr. Neither play() nor the end waits on what the output does: the end waits for the
/// thread a quarter of a second at most, and then for it to be gone; a thread held longer by an output
/// that does not answer is left, with what it shares with the output, to end when it can, or with the
/// program.
class Output final : public Speaker {
public:
    Output();
    ~Output() override;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void play(const Cue& cue, int delay) override;

    /// What the thread, the output's callback and the speaker share; owned by the speaker and the thread.
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace sound
