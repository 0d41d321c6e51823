// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

/// A repeating timer that ticks on its schedule to a fraction of a millisecond, and costs nothing while
/// stopped. On Linux the kernel keeps the schedule (a timerfd), so neither the event loop's
/// millisecond rounding nor the slack the kernel gives a long poll makes a tick late; elsewhere it is
/// a QTimer of the precise kind, which on Windows is a periodic multimedia timer: Windows keeps its
/// schedule, to the millisecond.
class PreciseTimer : public QObject {
    Q_OBJECT
public:
    /// A stopped timer with an interval of `intervalMs`.
    explicit PreciseTimer(int intervalMs, QObject* parent = nullptr);
    ~PreciseTimer() override;

    /// Starts ticking one interval from now; a running timer starts its schedule again.
    void start();
    /// Stops ticking.
    void stop();
    /// Whether it ticks.
    bool isActive() const { return active_; }
    /// Milliseconds between ticks.
    int interval() const { return interval_; }
    /// Changes the interval; a running timer starts its schedule again from now.
    void setInterval(int ms);
    /// Milliseconds until the next tick, rounded up; -1 when stopped.
    int remainingTime() const;

Q_SIGNALS:
    /// One tick.
    void timeout();

private:
    void arm(int ms);
    void expired();

    int interval_;
    bool active_ = false;
    int fd_ = -1;                        ///< the kernel timer, where there is one
    QSocketNotifier* notifier_ = nullptr; ///< tells the event loop when the kernel timer expires
    QTimer* fallback_ = nullptr;          ///< used where there is no kernel timer
};
