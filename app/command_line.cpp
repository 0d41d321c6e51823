// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace command_line {

namespace {

/// Qt's own options, which QApplication takes out of the command line itself, and whether each takes
/// the next argument as its value. Qt accepts them with one dash or two.
struct QtOption {
    std::string_view name; ///< without its dash
    bool takesValue;       ///< whether the next argument is its value
};
constexpr std::array kQtOptions{
    QtOption{"platform", true},   QtOption{"platformpluginpath", true}, QtOption{"platformtheme", true},
    QtOption{"plugin", true},     QtOption{"qwindowgeometry", true},    QtOption{"geometry", true},
    QtOption{"qwindowtitle", true}, QtOption{"title", true},            QtOption{"qwindowicon", true},
    QtOption{"icon", true},       QtOption{"session", true},            QtOption{"display", true},
    QtOption{"name", true},       QtOption{"visual", true},             QtOption{"style", true},
    QtOption{"stylesheet", true}, QtOption{"reverse", false},           QtOption{"widgetcount", false},
    QtOption{"sync", false},      QtOption{"nograb", false},            QtOption{"dograb", false},
};
/// Qt's options that take their value after an equals sign.
constexpr std::array<std::string_view, 3> kQtJoinedOptions{"style=", "stylesheet=", "qmljsdebugger="};

std::string usage(const std::string& program)
{
    return "Usage: " + program + " [--help] [--version] [--mute] [Qt options]\n"
           "       " + program + " --export-progress FILE\n"
           "A game in French for practising square numbers: steer the falling brick onto the\n"
           "panel that shows its square, with the Left, Right and Down arrow keys.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "      --mute     start without sound, this time only (the M key turns it on and off)\n"
           "      --export-progress FILE\n"
           "                 write what every pupil of this account knows to FILE, one line per\n"
           "                 pupil and square, fields separated by ';', and exit\n"
           "\n"
           "Qt's options work too, such as -platform NAME, -display DISPLAY or -style NAME.\n"
           "See tileroots(6).\n";
}

// Adds the closing newline itself, so callers pass their message without one. Each refusal in
// Decide comes through here, with status 2 for a wrong argument and 1 for a missing display.
Decision refuse(int status, std::string text)
{
    return Decision{.action = Action::Refuse, .text = std::move(text) + "\n", .status = status};
}

} // namespace

// Goes through the arguments once, left to right, and the first one that settles the matter
// returns. So "--mute --help" prints the help, while "--bogus --help" is refused with status 2
// before the help is reached. The display is looked at after the loop, which is why help, version
// and export answer without one.
Decision Decide(const std::string& program, const std::string& version, const std::vector<std::string>& args,
                const Environment& env)
{
    // A platform set in the environment counts just as -platform does: either one lifts the demand
    // for a display at the end.
    bool platformChosen = !env.qpaPlatform.empty();
    bool displayNamed = false;
    bool mute = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            return Decision{.action = Action::Print, .text = usage(program)};
        if (arg == "--version")
            return Decision{.action = Action::Print, .text = program + " " + version + "\n"};
        if (arg == "--mute") {
            mute = true;
            continue;
        }
        if (arg == "--export-progress") {
            // The test for a next argument comes first, as it guards the reading of args[i + 1].
            // An empty file name is treated as a missing one.
            if (i + 1 == args.size() || args[i + 1].empty())
                return refuse(2, program + ": option '" + arg + "' needs a file (see " + program + " --help)");
            // Two arguments are exactly the option and its file. "--mute --export-progress FILE"
            // makes three and is refused, though --mute was accepted a step earlier.
            if (args.size() != 2)
                return refuse(2, program + ": '" + arg + " FILE' comes alone (see " + program + " --help)");
            return Decision{.action = Action::Export, .file = args[i + 1]};
        }
        // The length test catches an empty argument and a lone "-", and lets arg[0] be read.
        if (arg.size() < 2 || arg[0] != '-')
            return refuse(2, program + ": unexpected argument '" + arg + "' (see " + program + " --help)");
        // "-style" and "--style" both become "style". A bare "--" becomes an empty name, which is
        // in neither table and is refused as unknown. The view points into `arg`, so it must not
        // outlive it.
        const std::string_view name = std::string_view(arg).substr(arg.starts_with("--") ? 2 : 1);
        // "-style=fusion" passes here and skips no further argument, its value being joined on.
        // "-style=" has nothing after the sign, so it falls through and is refused as unknown.
        if (std::any_of(kQtJoinedOptions.begin(), kQtJoinedOptions.end(),
                        [&](std::string_view joined) { return name.starts_with(joined) && name.size() > joined.size(); }))
            continue;
        const auto* option = std::find_if(kQtOptions.begin(), kQtOptions.end(),
                                          [&](const QtOption& o) { return o.name == name; });
        if (option == kQtOptions.end())
            return refuse(2, program + ": unknown option '" + arg + "' (see " + program + " --help)");
        if (option->takesValue) {
            if (i + 1 == args.size())
                return refuse(2, program + ": option '" + arg + "' needs a value (see " + program + " --help)");
            // Steps over the value so that it is not judged as an argument itself. It is taken
            // whatever it looks like: in "-style --mute", "--mute" is the style's value and the
            // sound stays on.
            ++i;
            platformChosen = platformChosen || option->name == "platform";
            displayNamed = displayNamed || option->name == "display";
        }
    }
    // All the conditions must hold to refuse, so "-display :0" is enough with an empty
    // environment. A variable set to nothing counts as unset.
    if (env.displayNamedByEnvironment && env.display.empty() && env.waylandDisplay.empty() && !platformChosen &&
        !displayNamed)
        return refuse(1, program + ": no display to show the game on: set DISPLAY or WAYLAND_DISPLAY, "
                               "or choose a platform with -platform or QT_QPA_PLATFORM");
    return Decision{.action = Action::Play, .mute = mute};
}

} // namespace command_line
