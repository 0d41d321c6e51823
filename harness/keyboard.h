// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Key presses through the X server (XTest) for programs that include Qt's headers, which X11's
// macros upset: nothing of X11 shows here.
namespace harness {

/// A connection to the X server of $DISPLAY for pressing keys, closed when this goes.
class Keyboard {
public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    /// Whether the connection is open.
    bool ok() const { return display_ != nullptr; }
    /// Presses and releases the key named by the X keysym `name` (Left, Right, Down...); false if the
    /// connection is closed or the keyboard has no such key.
    bool press(const char* name);

private:
    void* display_ = nullptr; ///< the X connection, a Display*
};

} // namespace harness
