// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/player.h"

#include "sound/synth.h"

#include <algorithm>

namespace sound {

// Turns game events into cues on the speaker while the sound is on, spacing all but steps and
// moves with sequenceEnds_.
Player::Player(std::unique_ptr<Speaker> speaker, bool on, Keep keep)
    : speaker_(std::move(speaker)), on_(on), keep_(std::move(keep))
{
}

void Player::hear(const jeu::Event& event)
{
    if (!speaker_ || !on_)
        return;
    using namespace std::chrono;
    const Cue cue = CueFor(event);
    int delay = 0;
    if (cue.sound != Sound::Step && cue.sound != Sound::Move) {
        const auto now = now_();
        const auto wait = std::max(sequenceEnds_ - now, Clock::duration::zero());
        delay = static_cast<int>(duration_cast<microseconds>(wait).count() * kRate / 1'000'000);
        // With 300 ms of earlier sound left, a 200 ms cue is delayed by 300 ms and sequenceEnds_
        // moves to 500 ms from now.
        sequenceEnds_ = now + wait + microseconds(static_cast<long long>(Frames(cue)) * 1'000'000 / kRate);
    }
    speaker_->play(cue, delay);
}

bool Player::toggle()
{
    on_ = !on_;
    if (keep_)
        keep_(on_);
    return on_;
}

} // namespace sound
