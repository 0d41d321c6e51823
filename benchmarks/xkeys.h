// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Key presses through the X server (XTest), kept apart from Qt's headers, which X11's macros upset.
namespace bench {

/// A connection to the X server of $DISPLAY for pressing keys, closed when this goes.
class XKeys {
public:
    XKeys();
    ~XKeys();
    XKeys(const XKeys&) = delete;
    XKeys& operator=(const XKeys&) = delete;
    /// Whether the connection is open.
    bool ok() const { return display_ != nullptr; }
    /// Presses and releases the Right arrow, or the Left one.
    void pressArrow(bool right);

private:
    void* display_ = nullptr;
};

} // namespace bench
