// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/jeu.h"

#include <QString>
#include <QStringList>

class QSettings;

// What the game keeps from one run to the next: whether it plays its sounds, and what a new game
// practises. Kept as Qt keeps a program's settings, in each system's usual place: an INI file under
// $XDG_CONFIG_HOME (~/.config) on Linux, the user's registry on Windows. A school sets the defaults
// for every account in the system-wide settings Qt reads for the same names: tileroots/tileroots.conf
// under $XDG_CONFIG_DIRS (/etc/xdg) on Linux, HKEY_LOCAL_MACHINE\Software\tileroots\tileroots on
// Windows; a player's own choice comes first. The last pupil's name (player=) is the account's own, and
// the keeping of progress can be turned off (progress=off) by either.
namespace settings {

/// The names the settings are kept under (QSettings' organisation and application).
inline constexpr char kOrganisation[] = "tileroots";
inline constexpr char kApplication[] = "tileroots";

/// The player's choices.
struct Settings {
    bool sound = true;  ///< the game's sounds play
    jeu::Choice choice; ///< what a new game practises
    QString player;     ///< the last first name given on this account; empty: nobody
    bool progress = true; ///< each pupil's progress is kept; off where a school (or the account) says progress=off
    friend bool operator==(const Settings&, const Settings&) = default;
};

/// The settings a run starts with: each from the player's `own` settings, else from the `school`'s,
/// else the game's default. What cannot be played (`squares=20-11`, `fall=fast`...) is passed over
/// and told in `complaints`, one line each; settings that are damaged, unreadable or bigger than the
/// game writes count as none.
Settings Load(QSettings& own, QSettings& school, QStringList* complaints = nullptr);

/// Keeps the last first name given in `own` (player=), empty for nobody, written now; false when it
/// cannot be written.
bool SavePlayer(QSettings& own, const QString& name);

/// Keeps the choice of sound in `own`, written now; false when it cannot be written (the choice then
/// holds for this run alone).
bool SaveSound(QSettings& own, bool on);

/// Keeps what a new game practises in `own`, both keys, written now; false when it cannot be written.
bool SaveChoice(QSettings& own, const jeu::Choice& choice);

/// A range as the settings keep it: "11-20", or "ramp" for the game's own numbers.
QString SquaresText(const jeu::Squares& squares);

/// A fall as the settings keep it: "ramp", "steady" or "key".
QString FallText(jeu::Fall fall);

} // namespace settings
