// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the game keeps from one run to the next: whether it plays its sounds. Kept in a small text
// file in the user's settings folder (tileroots/settings under XDG_CONFIG_HOME, ~/.config by default).
namespace settings {

/// The player's choices.
struct Settings {
    bool sound = true; ///< the game's sounds play
    friend bool operator==(const Settings&, const Settings&) = default;
};

/// The settings file of this user.
QString DefaultFile();

/// The settings in `file`: the defaults for what is missing, unreadable or damaged.
Settings Load(const QString& file);

/// Writes `settings` to `file` whole or not at all (a new file renamed over the old one); false,
/// with the file as it was, when it cannot be written.
bool Save(const QString& file, const Settings& settings);

} // namespace settings
