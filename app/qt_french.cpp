// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_french.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qt_french {

// The order matters, as Use() stops at the first folder that loads: a catalogue beside the program
// wins over Qt's own.
QStringList Folders(const QString& programFolder)
{
    return {QDir(programFolder).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString Use(QTranslator& translator, const QStringList& folders)
{
    // French whatever the system's language: the game speaks nothing else.
    const QLocale french(QLocale::French, QLocale::France);
    for (const QString& folder : folders) {
        if (translator.load(french, QString::fromLatin1(kCatalogue), QStringLiteral("_"), folder)) {
            // Qt keeps the pointer without owning it, so the caller's translator must live as long
            // as its words are wanted; main holds it until exec() returns.
            QCoreApplication::installTranslator(&translator);
            return translator.filePath();
        }
    }
    return {};
}

} // namespace qt_french
