// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// What the program does with its command line, decided before any window system is touched, so that
// --help and --version answer without a display and a missing display is said, not crashed on.
namespace command_line {

/// What main does next.
enum class Action {
    Play,     ///< open the window; Qt takes its own options from the command line
    Print,    ///< print `text` on standard output and exit with status 0 (--help, --version)
    Refuse,   ///< print `text` on standard error and exit with `status`
    Export,   ///< write every pupil's progress to `file` for a teacher, with no window, and exit
};

/// The decision on one command line.
struct Decision {
    Action action = Action::Play; ///< what to do
    std::string text{};           ///< what to print, ending with a newline; empty for Play
    int status = 0;               ///< the exit status for Print and Refuse
    bool mute = false;            ///< Play: --mute was given, the game starts silent for this run
    std::string file{};           ///< Export: the file to write
};

/// What the environment says about where a window could show.
struct Environment {
    std::string display;          ///< DISPLAY
    std::string waylandDisplay;   ///< WAYLAND_DISPLAY
    std::string qpaPlatform;      ///< QT_QPA_PLATFORM
    /// Whether windows show on an X11 or Wayland display named by DISPLAY or WAYLAND_DISPLAY, as on
    /// Linux and the BSDs; Windows and macOS have a screen of their own and neither variable.
    bool displayNamedByEnvironment = kDisplayNamedByEnvironment;

    /// Where this program was built for.
#if defined(_WIN32) || defined(__APPLE__)
    static constexpr bool kDisplayNamedByEnvironment = false;
#else
    static constexpr bool kDisplayNamedByEnvironment = true;
#endif
};

/// Reads `args` (argv[1..]) for the program called `program`, version `version`. The game's own options are
/// --help (-h), --version, --mute and --export-progress FILE (which needs no display); Qt's options (-platform, -style, -display, ...) are left to Qt. Anything else
/// is refused with status 2; where the display is named by the environment, with no display, no Wayland
/// display and no platform chosen, status 1.
Decision Decide(const std::string& program, const std::string& version, const std::vector<std::string>& args,
                const Environment& env);

} // namespace command_line
