// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "harness/keyboard.h"
#include "window/trace.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

// What the benchmark programs measure from inside: when each fall tick comes against when it was due,
// and how long an arrow key takes from entering the program to the frame that shows what it moved.
// Each figure is written to standard output as a line "tick US" or "key US", in microseconds.
namespace bench {

using Clock = std::chrono::steady_clock;

/// Compares each tick of a timer with the moment it was due: one interval after its start, then one more each time.
class TickMeter : public trace::FallListener {
public:
    /// Stops the program after this many ticks.
    explicit TickMeter(int ticks) : ticksLeft_(ticks) {}
    void chronoStarted(int intervalMs) override;
    void chronoTicked() override;

private:
    int ticksLeft_;
    Clock::time_point started_;
    std::chrono::milliseconds interval_{0};
    int sinceStart_ = 0;
};

/// Presses Left and Right in turn through the X server (XTest), and times each press from its arrival
/// at the window to the end of the frame that follows it.
class KeyLatencyMeter : public QObject {
public:
    /// Watches `window`, which must be shown, for `presses` presses; stops the program after them.
    KeyLatencyMeter(QWidget* window, int presses);
    ~KeyLatencyMeter() override;
    /// Sends the first press.
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pressNext();

    QWidget* window_;
    int pressesLeft_;
    harness::Keyboard keys_;
    bool right_ = false;
    bool pending_ = false;
    Clock::time_point arrived_;
};

/// Writes "ready" once the program is in the state to be measured from outside.
void ReportReady();

} // namespace bench
