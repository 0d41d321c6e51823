// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/cues.h"

namespace sound {

// Maps one game event to the cue to play, carrying the event's column across unchanged.
Cue CueFor(const jeu::Event& event)
{
    using Kind = jeu::Event::Kind;
    switch (event.kind) {
    case Kind::Launched:
        return Cue{.sound = Sound::Launch, .column = event.column};
    case Kind::Fell:
        // A fall alone fills stepsLeft, from the event's count: 4 means four steps still to go.
        return Cue{.sound = Sound::Step, .column = event.column, .stepsLeft = event.count};
    case Kind::Moved:
        return Cue{.sound = Sound::Move, .column = event.column};
    case Kind::Hit:
        return Cue{.sound = Sound::Hit, .column = event.column};
    case Kind::Missed:
        return Cue{.sound = Sound::Miss, .column = event.column};
    case Kind::Warned:
        return Cue{.sound = Sound::Warning, .column = event.column};
    case Kind::Lost:
        return Cue{.sound = Sound::Loss, .column = event.column};
    case Kind::Won:
        return Cue{.sound = Sound::Bravo, .column = event.column};
    }
    // Only a value outside the kinds above gets here, and it sounds as a launch at column 3.
    return Cue{};
}

} // namespace sound
