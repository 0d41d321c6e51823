// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/synth.h"

#include <memory>

namespace sound {

/// Where the game's sounds go.
class Speaker {
public:
    virtual ~Speaker() = default;
    /// Plays `samples` once, `delay` frames from now, over whatever else is playing. Returns at once.
    virtual void play(Samples samples, int delay = 0) = 0;
};

/// The system's default sound output. It opens the output on a thread of its own the first time a
/// sound is asked for, and closes it again after a moment with nothing to play, so that a game at
/// rest costs no CPU. With no output to open, it says so in one line on stderr, once, and plays
/// nothing: the game goes on in silence.
std::unique_ptr<Speaker> SystemSpeaker();

} // namespace sound
