// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Orca says, read from its debug log as it writes it.
#include "tests/session/processes.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace session {

/// What Orca said, read from its debug log as the lines are written. Orca writes the log to a terminal
/// of ours: Python flushes a terminal at each line, where a file would be written 8 KiB at a time.
class OrcaLog {
public:
    /// Opens the terminal and starts reading it; every byte read is also written to `copy`.
    explicit OrcaLog(const std::filesystem::path& copy);
    ~OrcaLog();
    /// The terminal to give Orca as its debug file.
    const std::string& terminal() const { return terminal_; }
    /// The next text Orca spoke, in order; nullopt if none comes within `timeout`.
    std::optional<std::string> next(Clock::duration timeout);
    /// Everything Orca said so far, in order.
    std::vector<std::string> transcript();
    /// How many name changes of the game's panels (the brick's and the landing panels') Orca has heard of.
    int panelRenames();
    /// The names of the applications Orca has met so far, as its log writes them ("[application | NAME]").
    std::set<std::string> applications();

private:
    /// Reads the terminal until the end, line by line.
    void read();
    /// Takes what a line of the log tells.
    void take(const std::string& line);

    std::ofstream copy_;
    int master_ = -1, slave_ = -1;
    std::string terminal_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> spoken_;
    std::vector<std::string> all_;
    std::set<std::string> applications_;
    int panelRenames_ = 0;
};

} // namespace session
