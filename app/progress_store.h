// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/progress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Each pupil's progress, kept where the platform keeps a program's data (QStandardPaths'
// AppDataLocation, under the application's name: ~/.local/share/org.tileroots.Tileroots on Linux,
// %APPDATA%\org.tileroots.Tileroots on Windows), one small text file a pupil, written whole at each landing, so that a crash or a power cut
// loses at most that brick. A file that cannot be read is set aside under another name, never lost and
// never fatal: the pupil starts afresh. Its format is in docs/progress.md.
namespace progress_store {

/// The version of the files this game writes; a file of a later version is set aside.
inline constexpr int kFormatVersion = 1;
/// The most a pupil's file may hold: 254 numbers at most, a few kilobytes.
inline constexpr qint64 kLargestFile = 16384;
/// `typed` trimmed, if it is a name jeu::kNameRule takes; empty otherwise.
QString CleanName(const QString& typed);

/// A pupil and what they know.
struct Pupil {
    QString name;          ///< the first name as it was given
    jeu::Progress progress; ///< what they know
};

/// `pupil` as its file holds it.
QByteArray Write(const Pupil& pupil);
/// The pupil a file holds, or nothing, with `why` said, when it is not one this game can read:
/// damaged, empty, truncated, too big, or of a later version.
std::optional<Pupil> Read(const QByteArray& bytes, QString* why = nullptr);

/// The folder the files are kept in: AppDataLocation.
QString Folder();
/// The file of the pupil called `name` in `folder`, named by a digest of the name (as compared, whatever
/// its case), so that no name can say where a file goes.
QString FileFor(const QString& folder, const QString& name);

/// The progress of the pupil called `name`, kept in `folder`: what its file holds, or nothing yet. A
/// file that cannot be read is set aside (renamed, kept) and said in `complaints`, one line.
jeu::Progress Load(const QString& folder, const QString& name, QStringList* complaints);

/// Writes `pupil`'s file in `folder` whole, or not at all: the last whole file stays until the new one
/// is complete (QSaveFile). `beforeCommit`, for the tests, runs once everything is written but not yet
/// in place. False, with `error` said, when it cannot be written.
bool Save(const QString& folder, const Pupil& pupil, QString* error = nullptr,
          const std::function<void()>& beforeCommit = {});

/// Every pupil kept in `folder`, by name; a file that cannot be read is passed over and said in `complaints`.
std::vector<Pupil> All(const QString& folder, QStringList* complaints);

/// The teacher's view of `pupils`: UTF-8 text, a first line naming the fields, then one line per pupil and
/// number, the fields separated by ";": pupil, n, drawn, hits, misses, box, the day last drawn (ISO 8601).
QByteArray Export(const std::vector<Pupil>& pupils);

/// Writes the teacher's view of every pupil kept in `folder` to `file`; false, with `error` said, when it
/// cannot be written. What cannot be read is said in `complaints`.
bool ExportTo(const QString& folder, const QString& file, QString* error, QStringList* complaints);

} // namespace progress_store
