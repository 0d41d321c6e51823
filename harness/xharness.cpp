// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness/xharness.h"

#include "game/jeu.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace xharness {

// Runs a program on an X server of its own and drives and watches it from outside, through X
// requests, signals and /proc. The server comes first, since its display string is what a spawned
// program needs; the window found by title then serves for closing the program or reading its
// pixels. Waits poll against a deadline. Child processes are reaped here too, and a pid can be
// reaped only once, so whichever call collects it ends its use.
std::optional<Xvfb> Xvfb::start()
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The pipe's write end stays open across exec, and Xvfb writes the display number it
        // picked to it as a line.
        const std::string fd = std::to_string(fds[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, an Xvfb that exits early ends the pipe, and ReadLine returns
    // at once instead of waiting out its 20 seconds.
    close(fds[1]);
    const std::optional<std::string> number = ReadLine(fds[0], std::chrono::seconds(20));
    close(fds[0]);
    if (!number || number->empty()) {
        Kill(pid);
        return std::nullopt;
    }
    return Xvfb(pid, ":" + *number);
}

// Gives the line without its newline; a timeout, an error or an end of file before the newline
// gives nullopt, and the partial text is dropped. Polling in slices of 100 ms lets the deadline be
// checked while nothing arrives.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout)
{
    std::string line;
    const auto deadline = Clock::now() + timeout;
    pollfd p{fd, POLLIN, 0};
    while (Clock::now() < deadline) {
        if (poll(&p, 1, 100) < 0)
            break;
        // A hang-up counts as readable, so that the read below sees the end of file.
        if (!(p.revents & (POLLIN | POLLHUP)))
            continue;
        char c;
        // One byte at a time, so that whatever follows the newline stays in the pipe.
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

bool PressKey(Display* dpy, const char* name)
{
    auto keycode = [dpy](const char* keysym) -> KeyCode {
        const KeySym sym = XStringToKeysym(keysym);
        return sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    };
    // "shift+Tab": the key with Shift held.
    const bool shifted = std::strncmp(name, "shift+", 6) == 0;
    const KeyCode shift = keycode("Shift_L");
    const KeyCode code = keycode(shifted ? name + 6 : name);
    // Both codes are checked before any event is sent, so a failure leaves no key held down.
    if (!code || (shifted && !shift))
        return false;
    if (shifted)
        XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    // Waits until the server has processed the events, not merely until they are sent.
    XSync(dpy, False);
    return true;
}

Xvfb::Xvfb(Xvfb&& other) noexcept : pid_(other.pid_), display_(std::move(other.display_))
{
    // The moved-from object must not stop the server that the new one now owns.
    other.pid_ = 0;
}

Xvfb::~Xvfb()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// The program is executed by its path, without a search of PATH; a child that cannot execute it
// exits with 127. A negative descriptor leaves that stream as inherited.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& display,
            int stdoutFd, int stderrFd)
{
    // Where Qt keeps its runtime files; without one it falls back to the same place with a warning.
    std::string runtimeDir;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        runtimeDir = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(runtimeDir.c_str(), 0700);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (!runtimeDir.empty())
            setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        if (stdoutFd >= 0)
            dup2(stdoutFd, 1);
        if (stderrFd >= 0)
            dup2(stderrFd, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

namespace {
/// The viewable window named `title` among the descendants of `parent`, `depth` levels down at most.
Window findBelow(Display* dpy, Window parent, const char* title, int depth)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attrs;
        // A window that is not viewable is skipped along with everything below it.
        if (!XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
        // Depth 1 looks at the direct children only; the 3 given by FindWindow reaches the root's
        // great-grandchildren.
        if (!found && depth > 1)
            found = findBelow(dpy, children[i], title, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}
} // namespace

Window FindWindow(Display* dpy, const char* title)
{
    // A window may go while it is looked at: an error about a window that is gone is no failure.
    XSync(dpy, False);
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // A window manager puts each top-level window in a frame of its own: look two levels down.
    const Window found = findBelow(dpy, DefaultRootWindow(dpy), title, 3);
    // Errors arrive asynchronously: this brings in those of the search while the silent handler is
    // still set. The sync before it likewise leaves earlier errors to the previous handler.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return found;
}

// Returns 0 both on timeout and when the program exits first. In the latter case the exit status
// is consumed here, so WaitForExit cannot collect it afterwards.
Window WaitForWindow(Display* dpy, const char* title, pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (const Window w = FindWindow(dpy, title))
            return w;
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// Asks the window to close as a window manager does, which leaves the program to run its own
// closing code, unlike Kill.
void SendDeleteWindow(Display* dpy, Window win)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, win, False, NoEventMask, &ev);
    XFlush(dpy);
}

// True means the child is reaped and `status` holds its wait status; on false it has not been
// reaped and still has to be.
bool WaitForExit(pid_t pid, int& status, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// SIGKILL cannot be caught or ignored, so the blocking wait that reaps the child needs no timeout.
void Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::optional<BrickPlace> FindBrick(Display* dpy, Window win, unsigned long rgb, int brickWidth, int brickHeight)
{
    // The area spans every place a brick can take, from the entry row to the landing row and from
    // the first column to the last, plus one brick's size.
    const int left = jeu::kFirstColumnLeft, width = jeu::kLastColumnLeft + brickWidth - left;
    const int top = jeu::kEntryTop, height = jeu::kLandingTop + brickHeight - top;
    XImage* img = XGetImage(dpy, win, left, top, width, height, AllPlanes, ZPixmap);
    if (!img)
        return std::nullopt;
    // Starting values one past the last pixel mean "not found". The smallest x and y are tracked
    // separately, so they give the corner of the coloured area's bounding box.
    int x0 = width, y0 = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((XGetPixel(img, x, y) & 0xFFFFFF) == rgb) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
            }
    XDestroyImage(img);
    if (x0 == width)
        return std::nullopt;
    // Columns count from 1 and steps from 0; the divisions round down, so a brick partway through
    // a step counts as on the step it left.
    return BrickPlace{1 + x0 / jeu::kColumnPitch, y0 / jeu::kStepHeight};
}

// Sums the threads that exist at the time of the call: one that has ended no longer counts, so a
// later total can be smaller. A process that is gone gives 0.
std::uint64_t CpuNanoseconds(pid_t pid)
{
    // schedstat counts nanoseconds on the CPU for each thread; /proc/PID/stat only counts clock ticks.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::uint64_t total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream f(tasks + "/" + e->d_name + "/schedstat");
            std::uint64_t ns = 0;
            if (f >> ns)
                total += ns;
        }
        closedir(dir);
    }
    return total;
}

// VmHWM is the kernel's high-water mark of resident memory: "VmHWM: 5120 kB" gives 5120, as strtol
// skips the blanks and stops at the unit. Without such a line the result is -1.
long PeakResidentKiB(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace xharness
