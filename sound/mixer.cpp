// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/mixer.h"

#include <algorithm>
#include <utility>

namespace sound {

namespace {

Mixer::Clock::duration framesToTime(long long frames)
{
    return std::chrono::duration_cast<Mixer::Clock::duration>(std::chrono::microseconds(frames * 1'000'000 / kRate));
}

} // namespace

// A voice's position counts samples, not frames, and starts below zero to wait: a delay of 3
// frames gives -6, and a negative delay counts as 0.
void Mixer::add(Samples samples, long delay)
{
    // Two samples a frame, left and right.
    voices_.push_back({std::move(samples), -2 * std::max(0L, delay)});
}

Mixer::Clock::time_point Mixer::mix(float* out, int frames, Clock::time_point now)
{
    std::fill(out, out + 2 * frames, 0.0f);
    return mixInto(out, frames, now);
}

Mixer::Clock::time_point Mixer::mixInto(float* out, int frames, Clock::time_point now)
{
    const int count = 2 * frames;
    lastAsked_ = now;
    // The first block, or an output that fell behind the clock: the clock starts again from now.
    if (paceFrames_ == 0 || paceStart_ + framesToTime(paceFrames_) < now - kLead) {
        // Without this new start, an output that fell behind could take blocks unheld until it had
        // caught up.
        paceStart_ = now;
        paceFrames_ = 0;
    }
    paceFrames_ += frames;
    for (Voice& v : voices_) {
        for (int i = 0; i < count; ++i, ++v.next) {
            // Still waiting: the position advances with the block, so a sound can start partway
            // through it.
            if (v.next < 0)
                continue;
            if (v.next >= static_cast<long>(v.samples.size()))
                break;
            out[i] += v.samples[static_cast<std::size_t>(v.next)];
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.next >= static_cast<long>(v.samples.size()); });
    if (!voices_.empty())
        lastSound_ = now;
    // Clipped only once all voices are summed, so opposite peaks can cancel first.
    for (int i = 0; i < count; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // Already past while no more than the lead is handed out, so the first blocks come without a
    // wait.
    return paceStart_ + framesToTime(paceFrames_) - kLead;
}

long Mixer::framesLeft() const
{
    // The longest voice decides: 10 samples at position -6 give (10 + 6 + 1) / 2 = 8 frames, 3 of
    // them waiting.
    long left = 0;
    for (const Voice& v : voices_)
        left = std::max(left, (static_cast<long>(v.samples.size()) - v.next + 1) / 2);
    return left;
}

void Mixer::restart(Clock::time_point now)
{
    // Keeps time before the opening from counting as a stall.
    lastAsked_ = now;
    paceFrames_ = 0;
}

bool Mixer::stalled(Clock::time_point now, Clock::duration bound) const
{
    return !voices_.empty() && now - lastAsked_ > bound;
}

bool Mixer::quietFor(Clock::time_point now, Clock::duration quiet) const
{
    return voices_.empty() && now - lastSound_ >= quiet;
}

} // namespace sound
