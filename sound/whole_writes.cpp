// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/whole_writes.h"

#include <algorithm>
#include <utility>

namespace sound {

long long WholeWrites::heardAt(Clock::time_point now) const
{
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(now - anchorTime_).count();
    return std::min(end_, anchorFrame_ + std::max(0LL, static_cast<long long>(since)) * kRate / 1'000'000);
}

WholeWrites::Write WholeWrites::next(Mixer& mixer, Clock::time_point now)
{
    const long long heard = heardAt(now);
    Write w;
    // Never before the last write: what was written before it has been heard already.
    w.from = heard >= end_ ? end_ : std::clamp(heard + kAheadFrames, lastFrom_, end_);
    w.atEnd = w.from == end_;
    const long long frames = std::max(end_ - w.from, static_cast<long long>(mixer.framesLeft()));
    w.samples.assign(static_cast<std::size_t>(2 * frames), 0.0f);
    // What is still to be heard of the last write, then the new sounds over it.
    std::copy(last_.begin() + 2 * (w.from - lastFrom_), last_.end(), w.samples.begin());
    mixer.mixInto(w.samples.data(), static_cast<int>(frames), now);
    mixer.clear();
    return w;
}

void WholeWrites::written(Write write, Clock::time_point now)
{
    if (heardAt(now) >= end_) { // the stream had run dry: it starts again with this
        anchorFrame_ = end_;
        anchorTime_ = now;
    }
    end_ = write.from + static_cast<long long>(write.samples.size() / 2);
    lastFrom_ = write.from;
    last_ = std::move(write.samples);
}

} // namespace sound
