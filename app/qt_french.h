// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

// Qt's own words in French, as the game's are: the menus of the text boxes and the number boxes, and
// every standard text Qt shows. They come from Qt's French catalogue, qtbase_fr.qm: beside the program
// (translations/, as the Windows build ships it), else the system's Qt's (Debian's
// qt6-translations-l10n).
namespace qt_french {

/// The catalogue's name, without its language and suffix.
inline constexpr char kCatalogue[] = "qtbase";

/// The folders the catalogue is looked for in, in order: `programFolder`/translations, then the
/// system's Qt's translations.
QStringList Folders(const QString& programFolder);

/// Loads the French catalogue from the first of `folders` that has it into `translator`, and installs
/// it for the whole application; the file loaded, or empty when none was found (Qt then speaks English).
QString Use(QTranslator& translator, const QStringList& folders);

} // namespace qt_french
