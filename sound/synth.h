// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/cues.h"

#include <vector>

// The game's sounds, made by the game itself: short tones, shaped and placed left to right.
namespace sound {

/// Frames a second of every sound the game makes.
inline constexpr int kRate = 48000;

/// Interleaved stereo samples, left then right, in -1..1.
using Samples = std::vector<float>;

/// The left and right gains of a sound at `column` (1..5): constant power, the first column on the
/// left speaker alone and the fifth on the right alone.
struct Gains {
    float left = 0; ///< left speaker's gain
    float right = 0; ///< right speaker's gain
};
Gains Pan(int column);

/// The pitch of a fall step, in Hz: the lower the brick, the lower the step.
double StepPitch(int stepsLeft);

/// How long `cue` sounds, in frames: what `Render` gives, without making it.
int Frames(const Cue& cue);

/// The samples of `cue`, ready to play.
Samples Render(const Cue& cue);

} // namespace sound
