// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/speaker.h"

#include <chrono>
#include <vector>

namespace testing_support {

/// What a player asked its speaker to play, and when.
struct Played {
    sound::Cue cue;
    int delay = 0;                               ///< frames to wait before it sounds
    std::chrono::steady_clock::time_point asked; ///< when the player asked for it
};

/// A speaker that keeps what it is asked to play, in `played`, and plays nothing.
class RecordingSpeaker : public sound::Speaker {
public:
    explicit RecordingSpeaker(std::vector<Played>& played) : played_(played) {}
    void play(const sound::Cue& cue, int delay) override
    {
        played_.push_back({cue, delay, std::chrono::steady_clock::now()});
    }

private:
    std::vector<Played>& played_;
};

} // namespace testing_support
