// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the game against the bare Qt window, run by run in turn, and prints one table of medians.
//
// usage: bench_runner GAME FLOOR PROBE [--runs N] [--idle-seconds S] [--fall-seconds S]
//                     [--fast-ticks N] [--slow-ticks N] [--presses N] [--outside-presses N]
//                     [--only keys|start-up|after-sounds|falling] [--muted-config DIR]
// GAME is the game's program, FLOOR the bare window, PROBE the game's window measured from inside.
// With --muted-config, DIR is an XDG_CONFIG_HOME whose settings keep the sound off: the game falling is
// measured a third time in each run with it, and the table ends with what the sound costs falling,
// against that muted game and against the bare window.
// Start-up, memory, CPU and key latency are read from outside the process, as the X server sees them:
// an X damage event for the first frame and for the first pixels an arrow key moves, /proc for the peak
// resident set and the CPU time of every thread. Tick deviations, and key latencies as a second row,
// come from inside, from the programs' own monotonic timestamps.
#include "harness/xharness.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using xharness::Clock;

struct Options {
    std::string game, floor, probe;
    int runs = 7;
    int idleSeconds = 10;
    int fallSeconds = 10;
    int fastTicks = 60;
    int slowTicks = 10;
    int presses = 120;
    int outsidePresses = 10;
    std::string only;  ///< "keys", "start-up", "after-sounds" or "falling" for that measure alone; empty for all
    std::string mutedConfig; ///< settings with the sound off, for the falling game muted
};

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    const auto hi = static_cast<std::size_t>(std::ceil(pos));
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

/// Per-run figures of one program, by measure name.
using Figures = std::map<std::string, std::vector<double>>;

class Bench {
public:
    Bench(Options o, const xharness::Xvfb& xvfb) : opt_(std::move(o)), display_(xvfb.display())
    {
        dpy_ = XOpenDisplay(display_.c_str());
        int error = 0;
        if (!dpy_ || !XDamageQueryExtension(dpy_, &damageEvent_, &error))
            throw std::runtime_error("no X display with the DAMAGE extension");
    }
    ~Bench() { XCloseDisplay(dpy_); }

    /// Start-up, peak memory and idle CPU of a program started bare.
    void startUpMemoryIdle(const std::string& program, const std::string& side)
    {
        drain();
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
        drain();
        const auto t0 = Clock::now();
        const pid_t pid = xharness::Spawn(program, {}, display_);
        const auto framed = waitFirstFrame(pid);
        XSelectInput(dpy_, DefaultRootWindow(dpy_), NoEventMask);
        if (!framed) {
            xharness::Kill(pid);
            throw std::runtime_error(program + ": no first frame within 30 s");
        }
        figures_[side]["start-up (ms)"].push_back(ms(*framed - t0));
        figures_[side]["CPU to the first frame (ms)"].push_back(static_cast<double>(cpuAtFirstFrame_) / 1e6);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        figures_[side]["peak memory (MB)"].push_back(static_cast<double>(xharness::PeakResidentKiB(pid)) / 1024.0);
        figures_[side]["CPU idle (ms / 10 s)"].push_back(cpuOver(pid, opt_.idleSeconds));
        xharness::Kill(pid);
    }

    /// CPU of a program in `mode` over `seconds`, from one second after it says it is ready.
    void cpuIn(const std::string& program, const std::string& mode, const std::string& side, const std::string& name,
               int seconds)
    {
        Pipe out;
        const pid_t pid = xharness::Spawn(program, {mode}, display_, out.write);
        out.closeWrite();
        if (!out.waitFor("ready", std::chrono::seconds(30))) {
            xharness::Kill(pid);
            throw std::runtime_error(program + ": never ready in mode " + mode);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        figures_[side][name].push_back(cpuOver(pid, seconds));
        xharness::Kill(pid);
    }

    /// CPU while something falls every 100 ms.
    void fallingCpu(const std::string& program, const std::string& side)
    {
        cpuIn(program, "fall", side, "CPU falling at 100 ms (ms / 10 s)", opt_.fallSeconds);
    }

    /// CPU falling: the game, the bare window, and the game muted where there are settings for it.
    void falling()
    {
        fallingCpu(opt_.probe, "game");
        fallingCpu(opt_.floor, "floor");
        if (opt_.mutedConfig.empty())
            return;
        const char* was = std::getenv("XDG_CONFIG_HOME");
        const std::string kept = was ? was : "";
        setenv("XDG_CONFIG_HOME", opt_.mutedConfig.c_str(), 1);
        fallingCpu(opt_.probe, "muted");
        if (was)
            setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    /// CPU at rest after sounds have played (and their output has had the time to close), and the
    /// peak memory with them.
    void afterSoundsCpu(const std::string& program, const std::string& side)
    {
        Pipe out;
        const pid_t pid = xharness::Spawn(program, {"after-sounds"}, display_, out.write);
        out.closeWrite();
        if (!out.waitFor("ready", std::chrono::seconds(30))) {
            xharness::Kill(pid);
            throw std::runtime_error(program + ": never ready in mode after-sounds");
        }
        figures_[side]["CPU idle after sounds (ms / 10 s)"].push_back(cpuOver(pid, opt_.idleSeconds));
        figures_[side]["peak memory after sounds (MB)"].push_back(static_cast<double>(xharness::PeakResidentKiB(pid)) / 1024.0);
        xharness::Kill(pid);
    }

    /// CPU idle with the focus in a text field, where the caret blinks.
    void scoreFieldCpu(const std::string& program, const std::string& side)
    {
        cpuIn(program, "score-field", side, "CPU idle, focus in the score field (ms / 10 s)", opt_.idleSeconds);
    }

    /// Deviation of each tick from when it was due.
    void ticks(const std::string& program, const std::string& side, int interval, int count)
    {
        const auto values = collect(program, {"ticks", std::to_string(interval), std::to_string(count)}, "tick",
                                    std::chrono::milliseconds(interval * (count + 12) + 30000));
        std::vector<double> dev;
        for (double us : values)
            dev.push_back(std::abs(us) / 1000.0);
        const std::string name = "tick deviation at " + std::to_string(interval) + " ms (ms)";
        figures_[side][name + ": median"].push_back(quantile(dev, 0.5));
        figures_[side][name + ": p95"].push_back(quantile(dev, 0.95));
        figures_[side][name + ": max"].push_back(quantile(dev, 1.0));
    }

    /// From an arrow key's arrival in the program to the end of the frame that shows its move.
    void keys(const std::string& program, const std::string& side)
    {
        const auto values = collect(program, {"keys", std::to_string(opt_.presses)}, "key",
                                    std::chrono::milliseconds(opt_.presses * 200 + 30000));
        std::vector<double> lat;
        for (double us : values)
            lat.push_back(us / 1000.0);
        figures_[side]["key latency, from inside (ms): median"].push_back(quantile(lat, 0.5));
        figures_[side]["key latency, from inside (ms): p95"].push_back(quantile(lat, 0.95));
    }

    /// From an arrow key pressed through the X server (XTest) to the first pixels it moves on the screen,
    /// seen as the first X damage event on the window after the press. The game is played: a new game is
    /// started, and each press comes between two fall steps, 250 to 600 ms after the last drawing, so that
    /// no step of the fall is taken for the key's. The bare window moves its button, which nothing else moves.
    void keysFromOutside(const std::string& program, const std::vector<std::string>& args, const char* title,
                         bool game, const std::string& side)
    {
        const pid_t pid = xharness::Spawn(program, args, display_);
        const Window win = xharness::WaitForWindow(dpy_, title, pid, std::chrono::seconds(30));
        if (!win) {
            xharness::Kill(pid);
            throw std::runtime_error(program + ": no window \"" + title + "\"");
        }
        const Damage damage = XDamageCreate(dpy_, win, XDamageReportRawRectangles);
        XSync(dpy_, False);
        Clock::time_point lastDrawn = Clock::now();
        // Waits up to `timeout` for drawing on the window; the time it came, if it did.
        auto drawn = [&](Clock::duration timeout) -> std::optional<Clock::time_point> {
            const auto deadline = Clock::now() + timeout;
            for (;;) {
                while (XPending(dpy_)) {
                    XEvent ev;
                    XNextEvent(dpy_, &ev);
                    if (ev.type == damageEvent_ + XDamageNotify)
                        return lastDrawn = Clock::now();
                }
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    return std::nullopt;
                pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
                poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 5)));
            }
        };
        // Everything drawn until nothing more comes for `quiet`.
        auto settle = [&](Clock::duration quiet) {
            while (drawn(quiet)) {
            }
        };
        settle(std::chrono::milliseconds(500));
        // A click, which activates the window as a player's first click does: on "Nouvelle partie" in the
        // game, on the bare window's background. The pointer stays there, on the window.
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy_, win, DefaultRootWindow(dpy_), game ? 232 : 100, game ? 28 : 300, &x, &y, &child);
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XFlush(dpy_);
        settle(std::chrono::milliseconds(150));
        const KeyCode left = XKeysymToKeycode(dpy_, XStringToKeysym("Left"));
        const KeyCode right = XKeysymToKeycode(dpy_, XStringToKeysym("Right"));
        std::vector<double> latencies;
        bool toRight = true;  // from the middle column, right then left: never against an edge
        while (static_cast<int>(latencies.size()) < opt_.outsidePresses) {
            // Quiet since 250 ms, and (for the falling game) the next step at least 400 ms away.
            settle(std::chrono::milliseconds(250));
            if (game && Clock::now() - lastDrawn > std::chrono::milliseconds(600)) {
                drawn(std::chrono::milliseconds(1500));  // the next fall step: then wait a little after it
                continue;
            }
            const KeyCode key = toRight ? right : left;
            const auto t0 = Clock::now();
            XTestFakeKeyEvent(dpy_, key, True, CurrentTime);
            XFlush(dpy_);
            const auto t1 = drawn(std::chrono::seconds(2));
            XTestFakeKeyEvent(dpy_, key, False, CurrentTime);
            XFlush(dpy_);
            if (!t1) {
                XDamageDestroy(dpy_, damage);
                xharness::Kill(pid);
                throw std::runtime_error(program + ": an arrow key moved nothing on the screen");
            }
            latencies.push_back(ms(*t1 - t0));
            if (std::getenv("TILEROOTS_BENCH_VERBOSE"))
                std::cerr << side << " " << latencies.back() << "\n";
            toRight = !toRight;
        }
        XDamageDestroy(dpy_, damage);
        XSync(dpy_, False);
        drain();
        xharness::Kill(pid);
        figures_[side]["key press to pixels, from outside (ms): median"].push_back(quantile(latencies, 0.5));
        figures_[side]["key press to pixels, from outside (ms): p95"].push_back(quantile(latencies, 0.95));
    }

    void run()
    {
        for (int i = 0; i < opt_.runs; ++i) {
            std::cerr << "run " << i + 1 << "/" << opt_.runs << '\n';
            if (opt_.only == "after-sounds") {
                afterSoundsCpu(opt_.probe, "game");
                afterSoundsCpu(opt_.floor, "floor");
                continue;
            }
            if (opt_.only == "falling") {
                falling();
                continue;
            }
            // In turn, the game first one run and the bare window first the next.
            for (int k = 0; k < 2 && opt_.only != "start-up"; ++k) {
                if ((i + k) % 2 == 0)
                    keysFromOutside(opt_.game, {}, "TILEROOTS", true, "game");
                else
                    keysFromOutside(opt_.floor, {"steer"}, "TILEROOTS floor", false, "floor");
            }
            if (opt_.only == "keys")
                continue;
            for (int k = 0; k < 2; ++k) {
                if ((i + k) % 2 == 0)
                    startUpMemoryIdle(opt_.game, "game");
                else
                    startUpMemoryIdle(opt_.floor, "floor");
            }
            if (opt_.only == "start-up")
                continue;
            scoreFieldCpu(opt_.probe, "game");
            scoreFieldCpu(opt_.floor, "floor");
            falling();
            afterSoundsCpu(opt_.probe, "game");
            afterSoundsCpu(opt_.floor, "floor");
            ticks(opt_.probe, "game", 100, opt_.fastTicks);
            ticks(opt_.floor, "floor", 100, opt_.fastTicks);
            ticks(opt_.probe, "game", 1000, opt_.slowTicks);
            ticks(opt_.floor, "floor", 1000, opt_.slowTicks);
            keys(opt_.probe, "game");
            keys(opt_.floor, "floor");
        }
    }

    void print() const
    {
        std::printf("| measure | game: median (min–max) | bare Qt window: median (min–max) | game / bare |\n");
        std::printf("|---|---|---|---|\n");
        const std::vector<std::string> order = {
            "key press to pixels, from outside (ms): median",
            "key press to pixels, from outside (ms): p95",
            "start-up (ms)",
            "CPU to the first frame (ms)",
            "peak memory (MB)",
            "CPU idle (ms / 10 s)",
            "CPU idle, focus in the score field (ms / 10 s)",
            "CPU falling at 100 ms (ms / 10 s)",
            "CPU idle after sounds (ms / 10 s)",
            "peak memory after sounds (MB)",
            "tick deviation at 100 ms (ms): median",
            "tick deviation at 100 ms (ms): p95",
            "tick deviation at 100 ms (ms): max",
            "tick deviation at 1000 ms (ms): median",
            "tick deviation at 1000 ms (ms): p95",
            "tick deviation at 1000 ms (ms): max",
            "key latency, from inside (ms): median",
            "key latency, from inside (ms): p95",
        };
        for (const std::string& name : order) {
            if (!figures_.at("game").count(name))
                continue;  // not measured this time (--only)
            const auto& g = figures_.at("game").at(name);
            const auto& f = figures_.at("floor").at(name);
            const double gm = quantile(g, 0.5), fm = quantile(f, 0.5);
            char ratio[32] = "–";
            if (fm > 0.0005)
                std::snprintf(ratio, sizeof ratio, "%.2f", gm / fm);
            std::printf("| %s | %s | %s | %s |\n", name.c_str(), cell(g).c_str(), cell(f).c_str(), ratio);
        }
        if (figures_.count("muted")) {
            const std::string name = "CPU falling at 100 ms (ms / 10 s)";
            const auto& g = figures_.at("game").at(name);
            const auto& m = figures_.at("muted").at(name);
            const auto& f = figures_.at("floor").at(name);
            std::printf("\nWhat the sound costs falling (a sound at every step), in the same runs:\n\n");
            std::printf("| CPU falling at 100 ms (ms / 10 s) | median (min–max) |\n|---|---|\n");
            std::printf("| the game, sound on | %s |\n| the game, muted | %s |\n| the bare Qt window | %s |\n",
                        cell(g).c_str(), cell(m).c_str(), cell(f).c_str());
            std::printf("| sound on / muted | %.2f |\n| sound on / bare window | %.2f |\n",
                        quantile(g, 0.5) / quantile(m, 0.5), quantile(g, 0.5) / quantile(f, 0.5));
        }
        std::printf("\n%d runs of each, interleaved; CPU over %d s idle and %d s falling, scaled to 10 s; "
                    "%d ticks at 100 ms and %d at 1000 ms a run; %d key presses a run seen from outside, %d from inside.\n",
                    opt_.runs, opt_.idleSeconds, opt_.fallSeconds, opt_.fastTicks, opt_.slowTicks, opt_.outsidePresses,
                    opt_.presses);
    }

private:
    /// The reading end of a pipe from a child's standard output, read line by line.
    struct Pipe {
        int read = -1, write = -1;
        std::string buffered;
        Pipe()
        {
            int fds[2];
            if (pipe(fds) != 0)
                throw std::runtime_error("no pipe");
            read = fds[0];
            write = fds[1];
        }
        ~Pipe()
        {
            closeWrite();
            if (read >= 0)
                close(read);
        }
        void closeWrite()
        {
            if (write >= 0)
                close(write);
            write = -1;
        }
        /// The next line, or nullopt at the end or the deadline.
        std::optional<std::string> line(Clock::time_point deadline)
        {
            for (;;) {
                if (const auto nl = buffered.find('\n'); nl != std::string::npos) {
                    std::string l = buffered.substr(0, nl);
                    buffered.erase(0, nl + 1);
                    return l;
                }
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    return std::nullopt;
                pollfd p{read, POLLIN, 0};
                if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                    return std::nullopt;
                char chunk[512];
                const ssize_t n = ::read(read, chunk, sizeof chunk);
                if (n <= 0)
                    return std::nullopt;
                buffered.append(chunk, static_cast<std::size_t>(n));
            }
        }
        bool waitFor(const std::string& wanted, std::chrono::seconds timeout)
        {
            const auto deadline = Clock::now() + timeout;
            while (const auto l = line(deadline))
                if (*l == wanted)
                    return true;
            return false;
        }
    };

    std::vector<double> collect(const std::string& program, const std::vector<std::string>& args,
                                const std::string& tag, std::chrono::milliseconds timeout)
    {
        Pipe out;
        const pid_t pid = xharness::Spawn(program, args, display_, out.write);
        out.closeWrite();
        std::vector<double> values;
        const auto deadline = Clock::now() + timeout;
        while (const auto l = out.line(deadline)) {
            std::istringstream in(*l);
            std::string t;
            double v = 0;
            if (in >> t >> v && t == tag)
                values.push_back(v);
        }
        int status = 0;
        if (!xharness::WaitForExit(pid, status, std::chrono::seconds(10)) || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            xharness::Kill(pid);
            throw std::runtime_error(program + " " + args.front() + ": did not end well");
        }
        if (values.empty())
            throw std::runtime_error(program + " " + args.front() + ": measured nothing");
        return values;
    }

    double cpuOver(pid_t pid, int seconds)
    {
        const std::uint64_t before = xharness::CpuNanoseconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const std::uint64_t after = xharness::CpuNanoseconds(pid);
        return static_cast<double>(after - before) / 1e6 * 10.0 / seconds;
    }

    void drain()
    {
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
        }
    }

    /// Waits for the first drawing into a window of the program's size: its first frame.
    std::optional<Clock::time_point> waitFirstFrame(pid_t pid)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        std::vector<Damage> damages;
        std::optional<Clock::time_point> framed;
        while (!framed && Clock::now() < deadline) {
            while (XPending(dpy_) && !framed) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == CreateNotify && ev.xcreatewindow.width >= 400 && ev.xcreatewindow.height >= 300)
                    damages.push_back(XDamageCreate(dpy_, ev.xcreatewindow.window, XDamageReportNonEmpty));
                else if (ev.type == damageEvent_ + XDamageNotify) {
                    framed = Clock::now();
                    cpuAtFirstFrame_ = xharness::CpuNanoseconds(pid);
                }
            }
            if (framed || waitpid(pid, nullptr, WNOHANG) == pid)
                break;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 5);
        }
        for (Damage d : damages)
            XDamageDestroy(dpy_, d);
        XSync(dpy_, False);
        return framed;
    }

    static std::string cell(const std::vector<double>& v)
    {
        char buf[96];
        const double med = quantile(v, 0.5), lo = quantile(v, 0.0), hi = quantile(v, 1.0);
        const int digits = med < 10 ? 2 : 1;
        std::snprintf(buf, sizeof buf, "%.*f (%.*f–%.*f)", digits, med, digits, lo, digits, hi);
        return buf;
    }

    Options opt_;
    std::string display_;
    Display* dpy_ = nullptr;
    int damageEvent_ = 0;
    std::map<std::string, Figures> figures_;
    std::uint64_t cpuAtFirstFrame_ = 0; ///< CPU the program had used when its first frame came, ns
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::cerr << "usage: bench_runner GAME FLOOR PROBE [--runs N] [--idle-seconds S] [--fall-seconds S] "
                     "[--fast-ticks N] [--slow-ticks N] [--presses N] [--outside-presses N]\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    Options o;
    o.game = argv[1];
    o.floor = argv[2];
    o.probe = argv[3];
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--only") {
            o.only = argv[i + 1];
            if (o.only != "keys" && o.only != "start-up" && o.only != "after-sounds" && o.only != "falling") {
                std::cerr << "--only takes keys, start-up, after-sounds or falling\n";
                return 2;
            }
            continue;
        }
        if (flag == "--muted-config") {
            o.mutedConfig = argv[i + 1];
            continue;
        }
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0) {
            std::cerr << flag << " takes a positive number\n";
            return 2;
        }
        if (flag == "--runs")
            o.runs = value;
        else if (flag == "--idle-seconds")
            o.idleSeconds = value;
        else if (flag == "--fall-seconds")
            o.fallSeconds = value;
        else if (flag == "--fast-ticks")
            o.fastTicks = value;
        else if (flag == "--slow-ticks")
            o.slowTicks = value;
        else if (flag == "--presses")
            o.presses = value;
        else if (flag == "--outside-presses")
            o.outsidePresses = value;
        else {
            std::cerr << "unknown option " << flag << '\n';
            return 2;
        }
    }
    const auto xvfb = xharness::Xvfb::start();
    if (!xvfb) {
        std::cerr << "Xvfb did not start\n";
        return 1;
    }
    try {
        Bench bench(o, *xvfb);
        bench.run();
        bench.print();
    } catch (const std::exception& e) {
        std::cerr << "bench failed: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
