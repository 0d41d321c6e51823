// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private desktop session with a screen reader: Xvfb, a D-Bus session bus, the accessibility bus
// (at-spi2-core's bus launcher), openbox, speech-dispatcher speaking with espeak-ng into a file, and
// Orca with settings of its own, its debug log read as it is written, in a process namespace of its
// own so that another Orca of the same user neither stops it nor hears the session.
#include "tests/session/braille.h"
#include "tests/session/orca_log.h"
#include "tests/session/processes.h"
#include "harness/xharness.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace session {

/// Why a desktop with a screen reader cannot run here, such as in a package build without one; empty if it can.
std::string WhyNoDesktop();

/// The private desktop, from its start to its end; everything it started ends with it.
class Desktop {
public:
    /// Starts it all in a fresh folder; Orca's log is copied to `orcaLogCopy`. With `brailleCells`, Orca
    /// also shows on a braille display of that many cells. Throws Failure if a part does not come up.
    explicit Desktop(const std::filesystem::path& orcaLogCopy, int brailleCells = 0);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    /// The X display's name, such as ":1".
    const std::string& display() const { return xvfb_->display(); }
    /// A connection to the X display.
    Display* x() const { return x_.get(); }
    /// What Orca says.
    OrcaLog& orca() { return *orca_; }
    /// The braille display Orca shows on; nullptr where it has none.
    BrailleDisplay* braille() { return braille_.get(); }
    /// The session's processes; a program started in the session is adopted here to end with it.
    Processes& processes() { return *processes_; }
    /// The folder where each program's output is kept.
    const std::filesystem::path& logs() const { return logs_; }
    /// The raw sound espeak-ng has made so far, in bytes.
    std::uintmax_t soundBytes() const;
    /// Keeps each program's output beside `kept`, for the post-mortem of a failure.
    void keepLogs(const std::filesystem::path& kept) const;

private:
    /// A folder removed with everything in it when this goes.
    struct Scratch {
        std::filesystem::path path;
        ~Scratch();
    };
    Scratch root_;
    std::filesystem::path home_, runtime_, logs_, sound_;
    std::unique_ptr<OrcaLog> orca_;
    std::optional<xharness::Xvfb> xvfb_;
    std::unique_ptr<Display, int (*)(Display*)> x_{nullptr, XCloseDisplay};
    std::unique_ptr<Processes> processes_;
    std::unique_ptr<BrailleDisplay> braille_;
};

} // namespace session
