// SPDX-License-Identifier: GPL-3.0-or-later
// The command line is answered before Qt looks for a screen: help and version anywhere, a wrong option
// refused with status 2, a missing display said with status 1, Qt's own options left to Qt.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using command_line::Action;
using command_line::Decide;
using command_line::Environment;

// The first two strings each stand for a display: the rows expect a plain start to play when
// either one is set, so this value and the next fill one each.
const Environment kX11{":0", "", ""};
const Environment kWayland{"", "wayland-0", ""};
// The fourth member is left to its default here; with no arguments the table expects a refusal
// with status 1.
const Environment kNoDisplay{"", "", ""};
// Both display strings stay empty, so a row that plays with this value does so on the third string
// alone.
const Environment kPlatformChosen{"", "", "offscreen"};
// Differs from kNoDisplay only in the last member, which turns the refusal of an empty command
// line into Play.
const Environment kOwnScreen{"", "", "", false};  // Windows, macOS: neither variable, a screen all the same

// One row of the table, filled by position: reordering the members changes what every row means.
struct Case {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    // The arguments without the program's name, which Decide takes separately.
    std::vector<std::string> args;
    Environment env;
    Action action;
    // 0 for Play, Print and Export, 2 for a wrong command line, 1 for a missing display.
    int status;
    const char* says; ///< a piece of what is printed; "" for Play; Export: the file
    bool mute = false; ///< Play: the game starts silent
};

/// Names a case by its description in test listings.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, Decides)
{
    const Case& c = GetParam();
    // The expected texts "Usage: tileroots" and "tileroots 1.2.3" depend on these two literals.
    const auto d = Decide("tileroots", "1.2.3", c.args, c.env);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.status, c.status);
    // The branch follows the expected action, so a wrong decision is also measured against the
    // text the row wanted.
    if (c.action == Action::Play) {
        EXPECT_TRUE(d.text.empty());
    } else if (c.action == Action::Export) {
        EXPECT_TRUE(d.text.empty());
        // Compared whole, unlike the printed texts: the path must come back as it was given,
        // directory included.
        EXPECT_EQ(d.file, c.says);
    } else {
        EXPECT_NE(d.text.find(c.says), std::string::npos) << d.text;
        EXPECT_EQ(d.text.back(), '\n');
    }
    if (c.action == Action::Refuse) {  // one line
        // The first newline must also be the last character: "ab\n" gives 2 == 2, while "a\nb\n"
        // gives 1 against 3.
        EXPECT_EQ(d.text.find('\n'), d.text.size() - 1) << d.text;
    }
    // Checked for every action: a refused "--mute" without a display must leave it false.
    EXPECT_EQ(d.mute, c.mute);
}

// Some rows fix which rule wins: "-x" without a display gives status 2, not 1, and "--version"
// after "-title" is taken as its value, so the game plays.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        Case{"nothing_on_X11", {}, kX11, Action::Play, 0, ""},
        Case{"nothing_on_Wayland", {}, kWayland, Action::Play, 0, ""},
        Case{"mute", {"--mute"}, kX11, Action::Play, 0, "", true},
        Case{"mute_among_Qt_options", {"-style", "fusion", "--mute", "-platform", "xcb"}, kX11, Action::Play, 0, "", true},
        Case{"mute_without_display", {"--mute"}, kNoDisplay, Action::Refuse, 1, "no display"},
        Case{"help_tells_of_mute", {"--help"}, kX11, Action::Print, 0, "--mute"},
        Case{"export_without_display", {"--export-progress", "classe.csv"}, kNoDisplay, Action::Export, 0, "classe.csv"},
        Case{"export_on_X11", {"--export-progress", "/tmp/classe.csv"}, kX11, Action::Export, 0, "/tmp/classe.csv"},
        Case{"export_needs_a_file", {"--export-progress"}, kNoDisplay, Action::Refuse, 2, "needs a file"},
        Case{"export_comes_alone", {"--mute", "--export-progress", "a.csv"}, kX11, Action::Refuse, 2, "comes alone"},
        Case{"help_tells_of_export", {"--help"}, kNoDisplay, Action::Print, 0, "--export-progress FILE"},
        Case{"version_without_display", {"--version"}, kNoDisplay, Action::Print, 0, "tileroots 1.2.3\n"},
        Case{"help_without_display", {"--help"}, kNoDisplay, Action::Print, 0, "Usage: tileroots"},
        Case{"short_help", {"-h"}, kX11, Action::Print, 0, "--version"},
        Case{"help_after_Qt_option", {"-style", "fusion", "--help"}, kX11, Action::Print, 0, "Usage:"},
        Case{"unknown_option", {"--frobnicate"}, kX11, Action::Refuse, 2, "unknown option '--frobnicate'"},
        Case{"unknown_option_without_display", {"-x"}, kNoDisplay, Action::Refuse, 2, "unknown option '-x'"},
        Case{"stray_argument", {"partie"}, kX11, Action::Refuse, 2, "unexpected argument 'partie'"},
        Case{"Qt_option_without_its_value", {"-platform"}, kX11, Action::Refuse, 2, "needs a value"},
        Case{"no_display", {}, kNoDisplay, Action::Refuse, 1, "no display"},
        Case{"system_with_a_screen_of_its_own", {}, kOwnScreen, Action::Play, 0, ""},
        Case{"wrong_option_on_a_system_with_its_own_screen", {"--frobnicate"}, kOwnScreen, Action::Refuse, 2, "unknown"},
        Case{"platform_from_environment", {}, kPlatformChosen, Action::Play, 0, ""},
        Case{"platform_option", {"-platform", "offscreen"}, kNoDisplay, Action::Play, 0, ""},
        Case{"platform_option_two_dashes", {"--platform", "offscreen"}, kNoDisplay, Action::Play, 0, ""},
        Case{"display_option", {"-display", ":3"}, kNoDisplay, Action::Play, 0, ""},
        Case{"Qt_options_with_values", {"-style", "fusion", "-qwindowgeometry", "600x500", "-reverse"}, kX11,
             Action::Play, 0, ""},
        Case{"Qt_options_joined", {"-style=fusion", "--stylesheet=a.qss"}, kX11, Action::Play, 0, ""},
        Case{"value_of_Qt_option_is_not_read_as_option", {"-title", "--version"}, kX11, Action::Play, 0, ""}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.what); });

} // namespace
