// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchmarks/xkeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace bench {

// Stays null when no display can be opened; ok() tells, and must be true before pressArrow is
// called.
XKeys::XKeys() : display_(XOpenDisplay(nullptr)) {}

XKeys::~XKeys()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

void XKeys::pressArrow(bool right)
{
    auto* dpy = static_cast<Display*>(display_);
    const KeyCode code = XKeysymToKeycode(dpy, right ? XK_Right : XK_Left);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    // Xlib buffers requests: without this flush the press and release could wait unsent until a
    // later call.
    XFlush(dpy);
}

} // namespace bench
