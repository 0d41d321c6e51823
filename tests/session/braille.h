// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A braille display for the session's screen reader: brltty with its virtual driver, and the display
// itself at the other end of the driver's socket, played here as a display would: it says how many
// cells it has, and reads each line brltty shows on it, as text and as dots.
#include "tests/session/processes.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace session {

/// Why brltty cannot serve a braille display here; empty if it can.
std::string WhyNoBraille();

/// One line the display showed: its text, one character a cell, and its cells as dots ("1245|45 7|...").
struct BrailleLine {
    Clock::time_point at;           ///< when it came
    std::u32string text;            ///< the characters brltty showed, as many as the display has cells
    std::vector<std::string> cells; ///< each cell's dots, 1 to 8, such as "1245"; "" for a blank cell
};

/// The line as UTF-8, its blank cells at the end left out.
std::string Utf8(const std::u32string& text);

/// brltty started with its virtual driver, served to BrlAPI clients, and the display at the driver's end.
class BrailleDisplay {
public:
    /// Starts brltty among `processes`, with its files in `folder` and French braille (fr-2007), and
    /// connects a display of `cells` cells to it. Throws Failure if it does not come up.
    BrailleDisplay(Processes& processes, const std::filesystem::path& folder, int cells);
    ~BrailleDisplay();
    BrailleDisplay(const BrailleDisplay&) = delete;
    BrailleDisplay& operator=(const BrailleDisplay&) = delete;

    /// What a BrlAPI client, such as Orca, needs in its environment to reach this brltty: name, value.
    std::vector<std::pair<std::string, std::string>> clientEnvironment() const;
    /// How many cells the display has.
    int cells() const { return cells_; }
    /// Every line shown so far, in order.
    std::vector<BrailleLine> lines();
    /// The line shown now; an empty one before any.
    BrailleLine now();
    /// Waits up to `timeout` for a line shown from index `from` of lines() on that `matches`; returns its index.
    std::optional<std::size_t> waitFor(std::size_t from, Clock::duration timeout,
                                       const std::function<bool(const BrailleLine&)>& matches);
    /// Unplugs the display from brltty, which can then end.
    void unplug();
    /// Presses a key of the display's own: a brltty command such as "Route 1" (a routing key over the
    /// first cell) or "FwinRt" (the display panned right).
    void press(const std::string& command);

private:
    /// Reads what brltty writes to the display until the end.
    void read();
    /// Takes one line brltty wrote.
    void take(const std::string& line);

    int cells_;
    int socketNumber_ = 0; ///< BrlAPI's local socket: /var/lib/BrlAPI/NUMBER
    std::filesystem::path socketFolder_; ///< where the display's socket is
    std::string keyFile_;
    int socket_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<BrailleLine> lines_;
    std::u32string visual_; ///< the text of the line whose dots are still to come
};

} // namespace session
