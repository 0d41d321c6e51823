// SPDX-License-Identifier: GPL-3.0-or-later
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
//   wm-class:CLASS   fails unless the window's X11 class (the second part of WM_CLASS) is CLASS
//   miss-until:X,Y,RRGGBB   lands bricks on the first column until the pixel X,Y shows that colour:
//               every landing there that misses darkens the play area one shade (at most 100 landings)
#include "tests/xharness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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

bool missUntil(Display* dpy, Window win, const std::string& target)
{
    int x = 0, y = 0;
    unsigned long colour = 0;
    if (std::sscanf(target.c_str(), "%d,%d,%lx", &x, &y, &colour) != 3)
        return false;
    for (int landing = 0; landing < 100; ++landing) {
        if (pixelAt(dpy, win, x, y) == colour)
            return true;
        if (!playStep(dpy, win, "key:Left*4") || !playStep(dpy, win, "key:Down*11"))
            return false;
    }
    std::cerr << "the pixel " << x << ',' << y << " never turned " << target << '\n';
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

    char errTemplate[] = "/tmp/tileroots-stderr-XXXXXX";
    const int errFd = mkstemp(errTemplate);
    if (errFd < 0)
        return fail("no temporary file for the program's error output");
    const std::string errPath = errTemplate;
    const pid_t game = xharness::Spawn(argv[1], {}, xvfb->display(), -1, errFd);
    close(errFd);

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
    int status = 0;
    if (!xharness::WaitForExit(game, status, std::chrono::seconds(20))) {
        xharness::Kill(game);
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
