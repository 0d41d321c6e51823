// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/precise_timer.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#endif

PreciseTimer::PreciseTimer(int intervalMs, QObject* parent) : QObject(parent), interval_(intervalMs)
{
#ifdef Q_OS_LINUX
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(static_cast<qintptr>(fd_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &PreciseTimer::expired);
        return;
    }
#endif
    fallback_ = new QTimer(this);
    fallback_->setTimerType(Qt::PreciseTimer);
    fallback_->setInterval(interval_);
    connect(fallback_, &QTimer::timeout, this, &PreciseTimer::timeout);
}

PreciseTimer::~PreciseTimer()
{
#ifdef Q_OS_LINUX
    if (fd_ >= 0) {
        delete notifier_;  // before the descriptor it watches goes
        close(fd_);
    }
#endif
}

void PreciseTimer::start()
{
    active_ = true;
    arm(interval_);
}

void PreciseTimer::stop()
{
    active_ = false;
    arm(0);
}

void PreciseTimer::setInterval(int ms)
{
    interval_ = ms;
    if (fallback_)
        fallback_->setInterval(ms);
    if (active_)
        arm(interval_);
}

void PreciseTimer::arm(int ms)
{
    if (fallback_) {
        if (ms > 0)
            fallback_->start();
        else
            fallback_->stop();
        return;
    }
#ifdef Q_OS_LINUX
    // The kernel repeats the interval from the first expiry on, so the schedule never drifts.
    itimerspec timing{};
    timing.it_value.tv_sec = ms / 1000;
    timing.it_value.tv_nsec = (ms % 1000) * 1000000L;
    timing.it_interval = timing.it_value;
    timerfd_settime(fd_, 0, &timing, nullptr);  // also forgets expiries of the old schedule not yet read
#endif
}

int PreciseTimer::remainingTime() const
{
    if (!active_)
        return -1;
    if (fallback_)
        return fallback_->remainingTime();
#ifdef Q_OS_LINUX
    itimerspec timing{};
    timerfd_gettime(fd_, &timing);
    const long long ns = timing.it_value.tv_sec * 1000000000LL + timing.it_value.tv_nsec;
    return static_cast<int>((ns + 999999) / 1000000);
#else
    return -1;
#endif
}

void PreciseTimer::expired()
{
#ifdef Q_OS_LINUX
    std::uint64_t expiries = 0;
    if (read(fd_, &expiries, sizeof expiries) != sizeof expiries || !active_)
        return;  // nothing due, or stopped since
    // Ticks missed while the program was busy are not made up for, as with any Qt timer.
    Q_EMIT timeout();
#endif
}
