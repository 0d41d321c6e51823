// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSettings;

// What the game keeps from one run to the next: whether it plays its sounds. Kept as Qt keeps a
// program's settings, in each system's usual place: an INI file under $XDG_CONFIG_HOME (~/.config)
// on Linux, the user's registry on Windows.
namespace settings {

/// The names the user's settings are kept under (QSettings' organisation and application).
inline constexpr char kOrganisation[] = "tileroots";
inline constexpr char kApplication[] = "tileroots";

/// The player's choices.
struct Settings {
    bool sound = true; ///< the game's sounds play
    friend bool operator==(const Settings&, const Settings&) = default;
};

/// Where the game's earlier releases kept the choice, in a format of their own:
/// tileroots/settings under $XDG_CONFIG_HOME (~/.config).
QString EarlierFile();

/// The settings in `store`: the defaults for what is missing, unreadable or damaged. A choice kept
/// in `earlierFile` by an earlier release, where `store` holds none, is carried over once, and that
/// file removed when the store has it.
Settings Load(QSettings& store, const QString& earlierFile);

/// Keeps `settings` in `store`, written now; false when it cannot be written (the choice then holds
/// for this run alone).
bool Save(QSettings& store, const Settings& settings);

} // namespace settings
