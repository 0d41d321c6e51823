// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/window_ops.h"
#include "sound/speaker.h"

#include <chrono>
#include <functional>
#include <memory>

namespace sound {

/// The game as heard: each event of the rules played as its sound, in order, and the player's choice
/// of sound or silence. A step or a move sounds at once; an outcome and the next brick sound one after
/// the other, so that the hit or the miss is heard whole before the next launch.
class Player {
public:
    /// Kept whenever the player changes the choice: true for sound.
    using Keep = std::function<void(bool on)>;
    using Clock = std::chrono::steady_clock;

    /// Plays on `speaker` (none: nowhere); starts with the sound `on` or not; `keep` is told each
    /// change of the choice.
    Player(std::unique_ptr<Speaker> speaker, bool on, Keep keep = {});

    /// Plays the sound of `event`, when the sound is on.
    void hear(const jeu::Event& event);
    /// Whether the sounds play.
    bool on() const { return on_; }
    /// The sounds off, or on again; the new choice is kept. Returns it.
    bool toggle();

    /// Where the time comes from; the steady clock unless a test sets another.
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

private:
    std::unique_ptr<Speaker> speaker_;
    bool on_;
    Keep keep_;
    std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
    Clock::time_point sequenceEnds_; ///< when the outcome and brick sounds queued so far end
};

} // namespace sound
