// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real program in a real X window, under an Xvfb of its own: waits for the window "TILEROOTS"
// to map, plays the given steps with XTest, closes the window as a window manager's close button does
// (WM_DELETE_WINDOW) and checks that the program ends with status 0 and nothing on its error output
// that a sanitizer would print; says how long after the close it ended, or, where it did not end
// within 20 s, whether its window still showed and where each of its threads waited.
//
// usage: x11_session PROGRAM [STEP...]
//   click:X,Y   a left click at client pixel X,Y of the window
//   click:NAME  a left click in the middle of the layout's button NAME (Button1...), which must then
//               go from there, as each of the game's buttons does when it is pressed: a click that
//               reached no button fails
//   key:NAME    a key press and release (an X keysym name: Left, Down, KP_Left...); key:NAME*N repeats it
//   wait:MS     a pause
//   shot:FILE   a picture of the window as the X server shows it, as a binary PPM
//   wm-class:CLASS   fails unless the window's X11 class (the second part of WM_CLASS) is CLASS
//   miss-until:N  lands bricks on the first column until the play area shows the shade of the N-th
//               miss: every landing there that misses darkens it one shade (at most 100 landings)
//   brick:COLUMN[,ROW]   waits up to 3 s for the brick to show in that column (1 to 5), at that fall
//               step or lower (0 is the top): what the window shows, read from its pixels
//   stays:COLUMN,ROW,MS  fails unless the brick shows in that column at that fall step, and nowhere
//               else, all through the next MS ms
//   land        drops the brick with Down, a press at a time, until the next brick shows
//   steer-to:FILE  steers the brick to the column (1 to 5) that FILE starts with, and lands it there
//   exec:PROGRAM  runs PROGRAM (no arguments) while the window shows; fails if it fails. PROGRAM finds
//               the program's process id in X11_SESSION_PID
//   driven-by:PROGRAM  hands the session to PROGRAM, which writes steps on its standard output, one a
//               line, and reads "ok" or "failed" for each on its standard input, so that it can choose
//               the next step from what it saw; passes if PROGRAM ends with status 0
//   ticks:N,MS  watches N fall steps of the brick from outside, one every MS ms, and fails unless they
//               all come: prints each step's deviation from its schedule (median, p95, max) as the
//               benchmarks do, which measure it
// X11_SESSION_STDERR=FILE keeps the program's error output in FILE.
// X11_SESSION_ON_HOLD=PROGRAM runs PROGRAM (no arguments, the program's process id in X11_SESSION_PID)
// where the program did not end after its close, before it is killed, so that a test may say more of
// where it was held (Wine's own view of its threads, say), on the error output; at most 60 s.
#include "window/layout.h"  // Qt's headers before X11's, whose macros would clash with them

#include "game/jeu.h"
#include "harness/xharness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <optional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using xharness::Clock;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

/// The colour of one pixel of the window, as 0xRRGGBB.
unsigned long pixelAt(Display* dpy, Window win, int x, int y)
{
    XImage* img = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img)
        return ~0ul;
    const unsigned long px = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return px;
}

bool playStep(Display* dpy, Window win, const std::string& step);

using xharness::BrickPlace;

/// The brick's colour, and the band of the play area it falls through: from its entry to below its
/// lowest step, as the layout and the rules draw them.
const unsigned long kBrickColour = layout::kBrick.rgb() & 0xFFFFFF;
constexpr int kTop = jeu::kEntryTop, kHeight = jeu::kLandingTop + layout::kBrickSize.height() - kTop;

/// The brick's place; nullopt if it does not show.
std::optional<BrickPlace> brickPlace(Display* dpy, Window win)
{
    return xharness::FindBrick(dpy, win, kBrickColour, layout::kBrickSize.width(), layout::kBrickSize.height());
}

/// The brick's fall step in `column`, read from one line of pixels down the column (quick enough to
/// watch for each step to the millisecond); -1 if it does not show there.
int brickRowIn(Display* dpy, Window win, int column)
{
    XImage* img = XGetImage(dpy, win, jeu::ColumnLeft(column) + 6, kTop, 1, kHeight, AllPlanes, ZPixmap);
    if (!img)
        return -1;
    int row = -1;
    for (int y = 0; y < kHeight && row < 0; ++y)
        if ((XGetPixel(img, 0, y) & 0xFFFFFF) == kBrickColour)
            row = y / jeu::kStepHeight;
    XDestroyImage(img);
    return row;
}

/// Waits up to 3 s for the brick to show in `column` at fall step `row` or lower.
bool awaitBrick(Display* dpy, Window win, const std::string& where)
{
    int column = 0, row = 0;
    if (std::sscanf(where.c_str(), "%d,%d", &column, &row) < 1)
        return false;
    std::optional<BrickPlace> place;
    for (const auto end = Clock::now() + std::chrono::seconds(3); Clock::now() < end; sleepMs(10)) {
        place = brickPlace(dpy, win);
        if (place && place->column == column && place->row >= row)
            return true;
    }
    if (place)
        std::cerr << "the brick shows in column " << place->column << " at step " << place->row << ", not column "
                  << column << " at step " << row << " or lower\n";
    else
        std::cerr << "no brick shows in the play area\n";
    return false;
}

/// Watches the brick for `where`'s MS ms: it must show at COLUMN, ROW all along.
bool brickStays(Display* dpy, Window win, const std::string& where)
{
    int column = 0, row = 0, ms = 0;
    if (std::sscanf(where.c_str(), "%d,%d,%d", &column, &row, &ms) != 3)
        return false;
    for (const auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; sleepMs(20)) {
        const auto place = brickPlace(dpy, win);
        if (!place || place->column != column || place->row != row) {
            if (place)
                std::cerr << "the brick moved to column " << place->column << ", step " << place->row << "\n";
            else
                std::cerr << "the brick went out of sight\n";
            return false;
        }
    }
    return true;
}

/// Drops the brick with Down, one press at a time, each seen to move it (or land it) before the next,
/// until the next brick shows at the top: no press is left over for the next brick, however slowly
/// the game takes them.
bool land(Display* dpy, Window win)
{
    auto place = brickPlace(dpy, win);
    for (int press = 0; press < jeu::kLandingTop / jeu::kStepHeight + 3; ++press) {
        if (!place || !xharness::PressKey(dpy, "Down"))
            return false;
        std::optional<BrickPlace> now;
        for (const auto end = Clock::now() + std::chrono::seconds(2); Clock::now() < end; sleepMs(2)) {
            now = brickPlace(dpy, win);
            if (now && (now->column != place->column || now->row != place->row))
                break;
        }
        if (!now || (now->column == place->column && now->row == place->row)) {
            std::cerr << "a press of Down did not move the brick\n";
            return false;
        }
        if (now->row < place->row)
            return true;  // landed: the next brick shows at the top
        place = now;
    }
    std::cerr << "the brick never landed\n";
    return false;
}

/// Steers the brick to the column `file` starts with, sees it there, and drops it.
bool steerTo(Display* dpy, Window win, const std::string& file)
{
    int column = 0;
    std::ifstream in(file);
    if (!(in >> column) || column < 1 || column > jeu::kColumns) {
        std::cerr << file << " names no column\n";
        return false;
    }
    const auto place = brickPlace(dpy, win);
    if (!place) {
        std::cerr << "no brick to steer\n";
        return false;
    }
    const int moves = column - place->column;
    const std::string key = moves < 0 ? "key:Left*" : "key:Right*";
    return (moves == 0 || playStep(dpy, win, key + std::to_string(std::abs(moves)))) &&
           awaitBrick(dpy, win, std::to_string(column)) && land(dpy, win);
}

/// Plays the steps `program` writes, one a line, answering "ok" or "failed" to each, until it ends.
bool drivenBy(Display* dpy, Window win, const std::string& program)
{
    int steps[2], answers[2];
    if (pipe(steps) != 0 || pipe(answers) != 0)
        return false;
    const pid_t driver = fork();
    if (driver < 0)
        return false;
    if (driver == 0) {
        dup2(answers[0], STDIN_FILENO);
        dup2(steps[1], STDOUT_FILENO);
        for (int fd : {steps[0], steps[1], answers[0], answers[1]})
            close(fd);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(steps[1]);
    close(answers[0]);
    FILE* from = fdopen(steps[0], "r");
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    while (from && (length = getline(&line, &capacity, from)) > 0) {
        std::string step(line, static_cast<std::size_t>(length));
        while (!step.empty() && (step.back() == '\n' || step.back() == '\r'))
            step.pop_back();
        const std::string answer = playStep(dpy, win, step) ? "ok\n" : "failed\n";
        if (write(answers[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
            break;  // the driver has gone
    }
    std::free(line);
    if (from)
        std::fclose(from);
    close(answers[1]);
    int status = 0;
    if (waitpid(driver, &status, 0) != driver)
        return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << program << " ended with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << '\n';
        return false;
    }
    return true;
}

/// Watches `count` fall steps from outside: the moments the brick's pixels move down a step, each
/// against its schedule (every `interval` ms from the first, offset by the median lag of the moments).
bool watchTicks(Display* dpy, Window win, const std::string& what)
{
    int count = 0, interval = 0;
    if (std::sscanf(what.c_str(), "%d,%d", &count, &interval) != 2 || count < 2 || interval <= 0)
        return false;
    const auto place = brickPlace(dpy, win);
    if (!place) {
        std::cerr << "no brick to watch\n";
        return false;
    }
    std::vector<double> moments;  // ms from the start of the watch
    int last = place->row;
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(interval * (count + 2));
    while (static_cast<int>(moments.size()) < count && Clock::now() < end) {
        const int row = brickRowIn(dpy, win, place->column);
        const auto now = Clock::now();
        if (row == last + 1)
            moments.push_back(std::chrono::duration<double, std::milli>(now - start).count());
        else if (row >= 0 && row < last)
            break;  // landed: the watch needs one brick's fall
        if (row >= 0)
            last = row;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (static_cast<int>(moments.size()) < count) {
        std::cerr << "saw " << moments.size() << " fall steps, not " << count << '\n';
        return false;
    }
    std::vector<double> lags;
    for (std::size_t k = 0; k < moments.size(); ++k)
        lags.push_back(moments[k] - moments[0] - static_cast<double>(k) * interval);
    std::vector<double> sorted = lags;
    std::sort(sorted.begin(), sorted.end());
    const double offset = sorted[sorted.size() / 2];
    std::vector<double> deviations;
    for (double lag : lags)
        deviations.push_back(std::abs(lag - offset));
    std::sort(deviations.begin(), deviations.end());
    const double median = deviations[deviations.size() / 2];
    const double p95 = deviations[(deviations.size() * 95 + 99) / 100 - 1];
    const double max = deviations.back();
    std::printf("fall steps every %d ms seen from outside: deviation median %.1f ms, p95 %.1f ms, max %.1f ms "
                "(%zu steps)\n", interval, median, p95, max, deviations.size());
    std::fflush(stdout);
    // How regular the steps are is measured by ./bench, on a quiet machine: here the steps must come,
    // each on its tick, whatever else the machine is doing.
    return true;
}

bool missUntil(Display* dpy, Window win, const std::string& target)
{
    // The shade the rules give the play area after that many misses, watched at the top of the last
    // column, which bricks steered to the first never cover.
    const int misses = std::atoi(target.c_str());
    if (misses < 1 || misses > jeu::kLosingMiss)
        return false;
    const jeu::Rgb shade = jeu::ShadeColors[misses];
    const unsigned long colour = static_cast<unsigned long>(shade.r) << 16 | shade.g << 8 | shade.b;
    const int x = jeu::kLastColumnLeft + jeu::kColumnPitch / 2, y = jeu::kEntryTop + jeu::kStepHeight / 2;
    for (int landing = 0; landing < 100; ++landing) {
        if (pixelAt(dpy, win, x, y) == colour)
            return true;
        if (!playStep(dpy, win, "key:Left*4") || !playStep(dpy, win, "key:Down*11"))
            return false;
    }
    std::cerr << "the play area never showed the shade of miss " << misses << '\n';
    return false;
}

bool playStep(Display* dpy, Window win, const std::string& step)
{
    if (step.rfind("wm-class:", 0) == 0) {
        XClassHint hint{};
        if (!XGetClassHint(dpy, win, &hint))
            return false;
        const std::string instance = hint.res_name ? hint.res_name : "", cls = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
        std::cout << "WM_CLASS \"" << instance << "\", \"" << cls << "\"\n";
        if (cls != step.substr(9)) {
            std::cerr << "the window's X11 class is \"" << cls << "\", not \"" << step.substr(9) << "\"\n";
            return false;
        }
        return true;
    }
    if (step.rfind("miss-until:", 0) == 0)
        return missUntil(dpy, win, step.substr(11));
    if (step.rfind("exec:", 0) == 0) {
        const int status = std::system(step.substr(5).c_str());
        return status == 0;
    }
    if (step.rfind("driven-by:", 0) == 0)
        return drivenBy(dpy, win, step.substr(10));
    if (step == "land")
        return land(dpy, win);
    if (step.rfind("steer-to:", 0) == 0)
        return steerTo(dpy, win, step.substr(9));
    if (step.rfind("stays:", 0) == 0)
        return brickStays(dpy, win, step.substr(6));
    if (step.rfind("brick:", 0) == 0)
        return awaitBrick(dpy, win, step.substr(6));
    if (step.rfind("ticks:", 0) == 0)
        return watchTicks(dpy, win, step.substr(6));
    if (step.rfind("wait:", 0) == 0) {
        sleepMs(std::atoi(step.c_str() + 5));
        return true;
    }
    if (step.rfind("shot:", 0) == 0) {
        XWindowAttributes attrs;
        XGetWindowAttributes(dpy, win, &attrs);
        XImage* img = XGetImage(dpy, win, 0, 0, static_cast<unsigned>(attrs.width),
                                static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
        if (!img)
            return false;
        std::ofstream out(step.substr(5), std::ios::binary);
        out << "P6\n" << attrs.width << ' ' << attrs.height << "\n255\n";
        for (int y = 0; y < attrs.height; ++y)
            for (int x = 0; x < attrs.width; ++x) {
                const unsigned long px = XGetPixel(img, x, y);
                out.put(static_cast<char>((px >> 16) & 0xFF));
                out.put(static_cast<char>((px >> 8) & 0xFF));
                out.put(static_cast<char>(px & 0xFF));
            }
        XDestroyImage(img);
        return static_cast<bool>(out);
    }
    if (step.rfind("click:", 0) == 0) {
        const std::string where = step.substr(6);
        int x = 0, y = 0;
        const layout::Control* button = nullptr;
        if (std::sscanf(where.c_str(), "%d,%d", &x, &y) != 2) {
            for (const layout::Control& c : layout::kControls)
                if (where == c.name && c.kind == layout::Kind::Button)
                    button = &c;
            if (!button) {
                std::cerr << "the layout has no button " << where << '\n';
                return false;
            }
            x = button->geometry.center().x();
            y = button->geometry.center().y();
        }
        const unsigned long before = pixelAt(dpy, win, x, y);
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
        sleepMs(150);
        if (!button)
            return true;
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (pixelAt(dpy, win, x, y) == before) {
            if (Clock::now() > deadline) {
                std::cerr << "the click on " << where << " (" << x << ',' << y
                          << ") reached no button: nothing changed there\n";
                return false;
            }
            sleepMs(20);
        }
        return true;
    }
    if (step.rfind("key:", 0) == 0) {
        std::string name = step.substr(4);
        int times = 1;
        if (const auto star = name.find('*'); star != std::string::npos) {
            times = std::atoi(name.c_str() + star + 1);
            name.resize(star);
        }
        for (int i = 0; i < times; ++i) {
            if (!xharness::PressKey(dpy, name.c_str()))
                return false;
            sleepMs(5);
        }
        sleepMs(100);
        return true;
    }
    return false;
}

/// Where a program that did not end after its close was held: whether its window still shows (the
/// close was not taken) or is gone (the program is held in its end), and each of its threads' name,
/// state and kernel wait, read from /proc before it is killed.
std::string heldWhere(Display* dpy, Window win, pid_t pid)
{
    std::ostringstream out;
    XWindowAttributes attrs;
    const bool shows = XGetWindowAttributes(dpy, win, &attrs) && attrs.map_state == IsViewable;
    out << (shows ? "its window still shows (the close was not taken)" : "its window is gone (held in its end)")
        << "; its threads (name, state, kernel wait):\n";
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const auto read = [](const std::string& path) {
        std::ifstream file(path);
        std::string text;
        std::getline(file, text);
        return text;
    };
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = tasks + '/' + entry->d_name;
            // The state is the field after the name's closing parenthesis.
            const std::string stat = read(task + "/stat");
            const auto close = stat.rfind(')');
            const std::string state = close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?";
            out << "  " << entry->d_name << ' ' << read(task + "/comm") << ' ' << state << ' ' << read(task + "/wchan")
                << '\n';
        }
        closedir(dir);
    }
    return out.str();
}

int fail(const std::string& why)
{
    std::cerr << "FAIL: " << why << '\n';
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::cerr << "usage: x11_session PROGRAM [STEP...]\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);

    const auto xvfb = xharness::Xvfb::start();
    if (!xvfb)
        return fail("Xvfb did not start");
    Display* dpy = XOpenDisplay(xvfb->display().c_str());
    if (!dpy)
        return fail("cannot open " + xvfb->display());
    // A window that is gone by the time the session closes it (the program ended on its own) is the
    // program's failure, said below; Xlib's own handler would end the session at once instead,
    // leaving its X server running and the program's error output unread.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    char errTemplate[] = "/tmp/tileroots-stderr-XXXXXX";
    const int errFd = mkstemp(errTemplate);
    if (errFd < 0)
        return fail("no temporary file for the program's error output");
    const std::string errPath = errTemplate;
    const pid_t game = xharness::Spawn(argv[1], {}, xvfb->display(), -1, errFd);
    close(errFd);
    setenv("X11_SESSION_PID", std::to_string(game).c_str(), 1);

    const Window win = xharness::WaitForWindow(dpy, "TILEROOTS", game, std::chrono::seconds(30));
    if (!win) {
        xharness::Kill(game);
        return fail("no window \"TILEROOTS\" mapped within 30 s");
    }
    std::cout << "window \"TILEROOTS\" mapped on " << xvfb->display() << '\n';
    sleepMs(300);  // let the first frame be painted before the steps

    for (int i = 2; i < argc; ++i) {
        if (!playStep(dpy, win, argv[i])) {
            xharness::Kill(game);
            return fail(std::string("cannot play step ") + argv[i]);
        }
    }

    xharness::SendDeleteWindow(dpy, win);
    const auto closed = Clock::now();
    int status = 0;
    const bool ended = xharness::WaitForExit(game, status, std::chrono::seconds(20));
    std::string held;
    if (!ended) {
        held = heldWhere(dpy, win, game);
        if (const char* onHold = std::getenv("X11_SESSION_ON_HOLD")) {
            // On the error output, before the failure that says the rest.
            std::cerr << "what " << onHold << " says of the program held in its end:\n" << std::flush;
            std::system(("timeout 60 " + std::string(onHold) + " >&2").c_str());
        }
        xharness::Kill(game);
    } else {
        std::cout << "ended " << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count()
                  << " ms after WM_DELETE_WINDOW\n";
    }
    XCloseDisplay(dpy);

    std::ifstream errFile(errPath);
    std::stringstream errText;
    errText << errFile.rdbuf();
    unlink(errPath.c_str());
    const std::string err = errText.str();
    if (!ended)  // what the program said may tell where it was held
        return fail("the program did not end within 20 s of WM_DELETE_WINDOW: " + held + "its error output:\n" + err);
    if (const char* keep = std::getenv("X11_SESSION_STDERR"))  // for a test that reads what the program said
        std::ofstream(keep) << err;
    if (err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos)
        return fail("a sanitizer reported on the program's error output:\n" + err);
    if (!WIFEXITED(status))
        return fail("the program was ended by signal " + std::to_string(WTERMSIG(status)) + "\n" + err);
    if (WEXITSTATUS(status) != 0)
        return fail("the program ended with status " + std::to_string(WEXITSTATUS(status)) + "\n" + err);
    std::cout << "closed by WM_DELETE_WINDOW; exit status 0\n";
    return 0;
}
