// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fall timer as the benchmarks watch it: the window tells the listener it was given. In play
// nobody listens, and watching costs the test of one pointer per start and per tick.
namespace trace {

/// Told when the fall timer really starts and when it ticks, at the moment it happens.
class FallListener {
public:
    virtual ~FallListener() = default;
    /// The fall timer `chrono` has just started, with this interval in ms.
    virtual void chronoStarted(int intervalMs) = 0;
    /// A tick of `chrono` has just arrived, before the fall step it makes.
    virtual void chronoTicked() = 0;
};

} // namespace trace
