// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/cues.h"

#include <memory>

namespace sound {

/// Where the game's sounds go.
class Speaker {
public:
    virtual ~Speaker() = default;
    /// Plays `cue` once, `delay` frames from now, over whatever else is playing. Returns at once:
    /// the samples are made, and the output opened and written, on a thread of the speaker's own.
    virtual void play(const Cue& cue, int delay) = 0;
};

/// The system's default sound output. It opens the output on a thread of its own the first time a
/// sound is asked for, and closes it again after a moment with nothing to play, so that a game at
/// rest costs no CPU (through a PulseAudio server, nor the time between two sounds). With no output
/// to open, or an output that stops answering, it says so in one line on stderr, once, and plays
/// nothing more: the game goes on in silence. It never holds its
/// caller, nor its owner's end, for what the output does. Null where the game was built without sound.
std::unique_ptr<Speaker> SystemSpeaker();

} // namespace sound
