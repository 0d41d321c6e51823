// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness/keyboard.h"

#include "harness/xharness.h"

#include <X11/Xlib.h>

namespace harness {

// Holds one X connection for its lifetime and passes key presses to xharness::PressKey, or returns
// false when that connection never opened.
Keyboard::Keyboard() : display_(XOpenDisplay(nullptr)) {}

Keyboard::~Keyboard()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

bool Keyboard::press(const char* name)
{
    return display_ && xharness::PressKey(static_cast<Display*>(display_), name);
}

} // namespace harness
