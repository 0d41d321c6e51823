// Runs the real program in a real X window, under an Xvfb of its own: waits for the window "TILEROOTS"
// to map, plays the given steps with XTest, closes the window as a window manager's close button does
// (WM_DELETE_WINDOW) and checks that the program ends with status 0 and nothing on its error output
// that a sanitizer would print.
//
// usage: x11_session PROGRAM [STEP...]
//   click:X,Y   a left click at client pixel X,Y of the window
//   key:NAME    a key press and release (an X keysym name: Left, Down, KP_Left...); key:NAME*N repeats it
//   wait:MS     a pause
//   shot:FILE   a picture of the window as the X server shows it, as a binary PPM
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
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

using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

/// Starts Xvfb on a free display; returns its pid and display name.
bool startXvfb(pid_t& pid, std::string& display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && poll(&p, 1, 200) >= 0) {
        char c;
        if (p.revents & POLLIN) {
            if (read(fds[0], &c, 1) != 1)
                break;
            if (c == '\n')
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.empty())
        return false;
    display = ":" + number;
    return true;
}

/// The viewable top-level window titled "TILEROOTS", or 0.
Window findGameWindow(Display* dpy)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (std::strcmp(name, "TILEROOTS") == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

bool playStep(Display* dpy, Window win, const std::string& step)
{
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
        int x = 0, y = 0;
        if (std::sscanf(step.c_str() + 6, "%d,%d", &x, &y) != 2)
            return false;
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
        sleepMs(150);
        return true;
    }
    if (step.rfind("key:", 0) == 0) {
        std::string name = step.substr(4);
        int times = 1;
        if (const auto star = name.find('*'); star != std::string::npos) {
            times = std::atoi(name.c_str() + star + 1);
            name.resize(star);
        }
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
        if (!code)
            return false;
        for (int i = 0; i < times; ++i) {
            XTestFakeKeyEvent(dpy, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, code, False, CurrentTime);
            XSync(dpy, False);
            sleepMs(5);
        }
        sleepMs(100);
        return true;
    }
    return false;
}

/// Waits for `pid` to end; false if it is still running at the deadline.
bool waitForExit(pid_t pid, int& status, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        sleepMs(20);
    }
    return false;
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

    pid_t xvfb = 0;
    std::string display;
    if (!startXvfb(xvfb, display))
        return fail("Xvfb did not start");
    struct XvfbGuard {
        pid_t pid;
        ~XvfbGuard()
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } xvfbGuard{xvfb};

    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return fail("cannot open " + display);

    char errTemplate[] = "/tmp/tileroots-stderr-XXXXXX";
    const int errFd = mkstemp(errTemplate);
    if (errFd < 0)
        return fail("no temporary file for the program's error output");
    const std::string errPath = errTemplate;

    const pid_t game = fork();
    if (game == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        dup2(errFd, 2);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errFd);

    int status = 0;
    Window win = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!(win = findGameWindow(dpy))) {
        if (waitpid(game, &status, WNOHANG) == game)
            return fail("the program ended before its window mapped");
        if (Clock::now() > deadline) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
            return fail("no window \"TILEROOTS\" mapped within 30 s");
        }
        sleepMs(50);
    }
    std::cout << "window \"TILEROOTS\" mapped on " << display << '\n';
    sleepMs(300);  // let the first frame be painted before the steps

    for (int i = 2; i < argc; ++i) {
        if (!playStep(dpy, win, argv[i])) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
            return fail(std::string("cannot play step ") + argv[i]);
        }
    }

    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, win, False, NoEventMask, &ev);
    XFlush(dpy);

    if (!waitForExit(game, status, 20)) {
        kill(game, SIGKILL);
        waitpid(game, nullptr, 0);
        return fail("the program did not end within 20 s of WM_DELETE_WINDOW");
    }
    XCloseDisplay(dpy);

    std::ifstream errFile(errPath);
    std::stringstream errText;
    errText << errFile.rdbuf();
    unlink(errPath.c_str());
    const std::string err = errText.str();
    if (err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos)
        return fail("a sanitizer reported on the program's error output:\n" + err);
    if (!WIFEXITED(status))
        return fail("the program was ended by signal " + std::to_string(WTERMSIG(status)) + "\n" + err);
    if (WEXITSTATUS(status) != 0)
        return fail("the program ended with status " + std::to_string(WEXITSTATUS(status)) + "\n" + err);
    std::cout << "closed by WM_DELETE_WINDOW; exit status 0\n";
    return 0;
}
