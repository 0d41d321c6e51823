// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchmarks/meters.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace bench {
namespace {

long long micros(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

} // namespace

void TickMeter::chronoStarted(int intervalMs)
{
    // A restart drops the old schedule: due times count from this moment, so lateness from before
    // it isn't carried over.
    started_ = Clock::now();
    interval_ = std::chrono::milliseconds(intervalMs);
    sinceStart_ = 0;
}

void TickMeter::chronoTicked()
{
    const auto now = Clock::now();
    ++sinceStart_;
    if (ticksLeft_ <= 0)
        return;
    // Due times are multiples of the interval from the start, not from the previous tick, so drift
    // adds up. With 100 ms, a third tick at 302.5 ms prints 2500; an early tick prints a negative
    // number.
    std::printf("tick %lld\n", micros(now - (started_ + sinceStart_ * interval_)));
    std::fflush(stdout);
    if (--ticksLeft_ == 0)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

KeyLatencyMeter::KeyLatencyMeter(QWidget* window, int presses) : window_(window), pressesLeft_(presses)
{
    // Installed after the window's own watch, so this one sees each key first: its arrival.
    window_->windowHandle()->installEventFilter(this);
    window_->installEventFilter(this);
}

KeyLatencyMeter::~KeyLatencyMeter() = default;

void KeyLatencyMeter::start()
{
    QTimer::singleShot(300, this, &KeyLatencyMeter::pressNext);
}

void KeyLatencyMeter::pressNext()
{
    if (!keys_.ok()) {
        std::fprintf(stderr, "no X display for XTest\n");
        QCoreApplication::exit(1);
        return;
    }
    // Starts false, so the first press is Right; alternating keeps the moved item within a column
    // of its start.
    right_ = !right_;
    keys_.press(right_ ? "Right" : "Left");
}

bool KeyLatencyMeter::eventFilter(QObject* watched, QEvent* event)
{
    // The widget filter can see the same key again; matching the window handle keeps the earliest
    // time.
    if (event->type() == QEvent::KeyPress && watched == window_->windowHandle()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            arrived_ = Clock::now();
            pending_ = true;
        }
        return false;
    }
    // Repaints with no key waiting pass through untimed.
    if (event->type() == QEvent::UpdateRequest && pending_) {
        // Let the window paint and hand its frame to the X server, then take the time.
        watched->event(event);
        const auto shown = Clock::now();
        pending_ = false;
        std::printf("key %lld\n", micros(shown - arrived_));
        std::fflush(stdout);
        if (--pressesLeft_ <= 0)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        else
            QTimer::singleShot(20, this, &KeyLatencyMeter::pressNext);
        // The event was already delivered above; returning false would paint a second time.
        return true;
    }
    return false;
}

void ReportReady()
{
    std::printf("ready\n");
    // Piped output is block-buffered, so without the flush a waiting reader would not see the
    // line.
    std::fflush(stdout);
}

} // namespace bench
