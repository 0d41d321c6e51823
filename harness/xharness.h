// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running a program in a real X window under an Xvfb of its own, and watching it from outside.
#include <X11/Xlib.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xharness {

using Clock = std::chrono::steady_clock;

/// An Xvfb server on a free display, stopped when this goes.
class Xvfb {
public:
    /// Starts one; nullopt if it does not come up within 20 s.
    static std::optional<Xvfb> start();
    Xvfb(Xvfb&& other) noexcept;
    Xvfb& operator=(Xvfb&&) = delete;
    Xvfb(const Xvfb&) = delete;
    ~Xvfb();
    /// Its display name, such as ":1".
    const std::string& display() const { return display_; }

private:
    Xvfb(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
    pid_t pid_ = 0;
    std::string display_;
};

/// The first line written on `fd`, without its end, read a byte at a time so that nothing after it is
/// taken; nullopt if no whole line comes within `timeout`.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout);

/// Presses and releases the key named by the X keysym `name` (Left, Down, Return...) through XTest,
/// with Shift held for "shift+NAME"; false if the keyboard has no such key.
bool PressKey(Display* dpy, const char* name);

/// Starts `program` with `args` on `display` through Qt's X11 platform; its standard output goes to
/// `stdoutFd` and its error output to `stderrFd` where those are not -1. Returns its pid.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& display,
            int stdoutFd = -1, int stderrFd = -1);

/// The viewable top-level window with this title, framed by a window manager or not; 0 if none.
Window FindWindow(Display* dpy, const char* title);

/// Waits up to `timeout` for a viewable top-level window with this title while `pid` runs; 0 if none.
Window WaitForWindow(Display* dpy, const char* title, pid_t pid, std::chrono::milliseconds timeout);

/// Asks a window to close as a window manager's close button does: the WM_DELETE_WINDOW message.
void SendDeleteWindow(Display* dpy, Window win);

/// Waits up to `timeout` for `pid` to end; false if it still runs. `status` is waitpid's.
bool WaitForExit(pid_t pid, int& status, std::chrono::milliseconds timeout);

/// Ends `pid` at once and reaps it.
void Kill(pid_t pid);

/// Where the brick shows: its column (1 to 5) and fall step (0 at the top).
struct BrickPlace {
    int column; ///< 1 to 5, from the left
    int row;    ///< 0 at the top
};

/// The brick's place in the game's window `win`, from the top left of the pixels of the brick's colour
/// `rgb` (0xRRGGBB) in the band of the play area it falls through, for a brick of `brickWidth` ×
/// `brickHeight` pixels; nullopt if it does not show.
std::optional<BrickPlace> FindBrick(Display* dpy, Window win, unsigned long rgb, int brickWidth, int brickHeight);

/// CPU time the process has used so far, all its threads, in nanoseconds.
std::uint64_t CpuNanoseconds(pid_t pid);

/// The process's peak resident set so far, in KiB.
long PeakResidentKiB(pid_t pid);

} // namespace xharness
