// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/synth.h"

#include "game/jeu.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>

namespace sound {

namespace {

/// One note: a pitch gliding from `from` to `to` Hz over `ms`, its wave and loudness.
struct Note {
    double from = 440;
    double to = 440;
    double ms = 100;
    enum Wave { Sine, Square, Saw } wave = Sine;
    double level = 0.5;
};

using Notes = std::vector<Note>;

int framesOf(const Note& n)
{
    return static_cast<int>(n.ms * kRate / 1000);
}

/// A mono sound: the notes one after the other, each faded in and out over a few ms so that it
/// starts and ends without a click.
std::vector<float> play(const Notes& notes)
{
    std::vector<float> mono;
    for (const Note& n : notes) {
        const int frames = framesOf(n);
        const int fade = std::min(frames / 4, kRate * 4 / 1000);
        double phase = 0;
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / frames;
            phase += (n.from + (n.to - n.from) * t) / kRate;
            const double cycle = phase - std::floor(phase);
            double v = 0;
            switch (n.wave) {
            case Note::Sine:
                v = std::sin(2 * std::numbers::pi * cycle);
                break;
            case Note::Square:
                v = cycle < 0.5 ? 0.6 : -0.6; // a square sounds louder than a sine of the same height
                break;
            case Note::Saw:
                v = (2 * cycle - 1) * 0.7;
                break;
            }
            double envelope = 1;
            if (i < fade)
                envelope = static_cast<double>(i) / fade;
            else if (i >= frames - fade)
                envelope = static_cast<double>(frames - 1 - i) / fade;
            mono.push_back(static_cast<float>(v * envelope * n.level));
        }
    }
    return mono;
}

/// The notes of `cue`'s sound.
Notes notes(const Cue& cue)
{
    switch (cue.sound) {
    case Sound::Launch: // a short rising glide
        return Notes{{.from = 500, .to = 900, .ms = 90, .level = 0.35}};
    case Sound::Step: // a tick, lower as the brick nears the panels
        return Notes{{.from = StepPitch(cue.stepsLeft), .to = StepPitch(cue.stepsLeft), .ms = 35, .level = 0.3}};
    case Sound::Move: // a dry click
        return Notes{{.from = 1800, .to = 1500, .ms = 25, .wave = Note::Square, .level = 0.2}};
    case Sound::Hit: // three notes up, bright
        return Notes{{.from = 784, .to = 784, .ms = 70, .level = 0.5},
                     {.from = 988, .to = 988, .ms = 70, .level = 0.5},
                     {.from = 1319, .to = 1319, .ms = 110, .level = 0.5}};
    case Sound::Miss: // a low buzz falling
        return Notes{{.from = 220, .to = 110, .ms = 250, .wave = Note::Saw, .level = 0.5}};
    case Sound::Warning: // two alternating notes, an alarm
        return Notes{{.from = 880, .to = 880, .ms = 60, .wave = Note::Square, .level = 0.3},
                     {.from = 660, .to = 660, .ms = 60, .wave = Note::Square, .level = 0.3},
                     {.from = 880, .to = 880, .ms = 60, .wave = Note::Square, .level = 0.3},
                     {.from = 660, .to = 660, .ms = 60, .wave = Note::Square, .level = 0.3}};
    case Sound::Loss: // four notes down, slow
        return Notes{{.from = 392, .to = 392, .ms = 180, .wave = Note::Saw, .level = 0.45},
                     {.from = 330, .to = 330, .ms = 180, .wave = Note::Saw, .level = 0.45},
                     {.from = 262, .to = 262, .ms = 180, .wave = Note::Saw, .level = 0.45},
                     {.from = 196, .to = 160, .ms = 400, .wave = Note::Saw, .level = 0.45}};
    case Sound::Bravo: // a short fanfare up the major chord, the last note held
        return Notes{{.from = 523, .to = 523, .ms = 90, .level = 0.45},
                     {.from = 659, .to = 659, .ms = 90, .level = 0.45},
                     {.from = 784, .to = 784, .ms = 90, .level = 0.45},
                     {.from = 1047, .to = 1047, .ms = 260, .level = 0.45}};
    }
    return {};
}

} // namespace

Gains Pan(int column)
{
    const double position = (std::clamp(column, 1, jeu::kColumns) - 1.0) / (jeu::kColumns - 1); // 0..1
    const double angle = position * std::numbers::pi / 2;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

double StepPitch(int stepsLeft)
{
    return 300.0 + 60.0 * std::clamp(stepsLeft, 0, 10);
}

int Frames(const Cue& cue)
{
    int frames = 0;
    for (const Note& n : notes(cue))
        frames += framesOf(n);
    return frames;
}

namespace {

/// The mono samples of `cue`'s sound. The same few come again and again (a fall's steps at a dozen
/// pitches, the moves, the landings): each is made once a run, when it first plays, and kept (all of
/// them 2.4 s of sound, 460 KB). A sound kept is never changed nor dropped.
const std::vector<float>& mono(const Cue& cue)
{
    static std::mutex mutex;
    static std::map<std::pair<Sound, int>, std::vector<float>> made;
    const std::pair key{cue.sound, cue.sound == Sound::Step ? std::clamp(cue.stepsLeft, 0, 10) : 0};
    std::lock_guard lock(mutex);
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(key, play(notes(cue))).first;
    return found->second;
}

} // namespace

Samples Render(const Cue& cue)
{
    const std::vector<float>& m = mono(cue);
    const Gains g = Pan(cue.column);
    Samples stereo;
    stereo.reserve(m.size() * 2);
    for (float v : m) {
        stereo.push_back(v * g.left);
        stereo.push_back(v * g.right);
    }
    return stereo;
}

} // namespace sound
