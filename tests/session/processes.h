// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The processes of a test session: started with their output in log files, and all ended when the
// session ends, whatever they started in turn.
#include "harness/xharness.h"

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace session {

using xharness::Clock;
using namespace std::chrono_literals;

/// Why the session failed.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Waits for `ready` to hold, looking again every 20 ms; fails with `what` after `timeout`.
template <typename Ready>
void waitFor(const std::string& what, Clock::duration timeout, Ready ready)
{
    const auto deadline = Clock::now() + timeout;
    while (!ready()) {
        if (Clock::now() > deadline)
            throw Failure(what + " did not happen within " +
                          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s");
        std::this_thread::sleep_for(20ms);
    }
}

/// The processes of the session's own process group, but the harness: what the session's programs
/// started in turn (the accessibility bus's daemon and registry, the speech modules) is among them.
std::vector<pid_t> GroupMembers();

/// The session's processes: each started here with its output in a log file, and each ended here by
/// its PID (its stop signal, then SIGKILL), in the reverse order; then whatever they started.
class Processes {
public:
    Processes();
    Processes(const Processes&) = delete;
    Processes& operator=(const Processes&) = delete;
    ~Processes();

    /// Starts `argv` with its output in `log`; `keepFd` stays open in the child. It will be ended with
    /// `stopSignal`, then SIGKILL.
    void start(const std::vector<std::string>& argv, const std::filesystem::path& log, int keepFd = -1,
               int stopSignal = SIGTERM);
    /// Takes `pid`, started elsewhere, to be ended with the others.
    void adopt(pid_t pid) { started_.push_back({pid, SIGTERM}); }
    /// Ends `pid`: `stopSignal`, and SIGKILL if it is still there 5 s later.
    static void end(pid_t pid, int stopSignal = SIGTERM);

private:
    /// A process started or adopted here, and the signal that asks it to end.
    struct Started {
        pid_t pid;
        int stopSignal;
    };
    std::vector<Started> started_;
};

} // namespace session
