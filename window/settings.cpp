// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace settings {

namespace {
/// A settings file is a few short lines; anything bigger is not one.
constexpr qint64 kLargestFile = 4096;
} // namespace

QString DefaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tileroots/settings");
}

Settings Load(const QString& file)
{
    Settings s;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kLargestFile)
        return s;
    // One "name=value" a line; unknown names and values are skipped, so that a file from a later
    // version, or one edited by hand, still gives what it can.
    for (const QByteArray& raw : in.read(kLargestFile).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "sound=on")
            s.sound = true;
        else if (line == "sound=off")
            s.sound = false;
    }
    return s;
}

bool Save(const QString& file, const Settings& settings)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(settings.sound ? "sound=on\n" : "sound=off\n");
    return out.commit();
}

} // namespace settings
