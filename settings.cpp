// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace settings {

namespace {

/// The game's settings are a few short lines; anything bigger is not theirs, and is not read.
constexpr qint64 kLargestFile = 4096;
const QString kSound = QStringLiteral("sound");

/// Whether `value` says the sounds are off: only what the game writes, or a hand's plain "off";
/// anything else is the default, on.
bool saysOff(const QString& value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("false") || v == QLatin1String("off") || v == QLatin1String("0");
}

/// The choice kept by an earlier release in `file`, one "name=value" a line; none when it holds none.
std::optional<bool> earlierChoice(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kLargestFile)
        return std::nullopt;
    std::optional<bool> sound;
    for (const QByteArray& raw : in.read(kLargestFile).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "sound=on")
            sound = true;
        else if (line == "sound=off")
            sound = false;
    }
    return sound;
}

} // namespace

QString EarlierFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tileroots/settings");
}

Settings Load(QSettings& store, const QString& earlierFile)
{
    Settings s;
    // A file grown past what the game writes is not the game's: it is not read at all.
    const QFileInfo file(store.fileName());
    if (file.isFile() && file.size() > kLargestFile)
        return s;
    store.sync();
    if (store.status() == QSettings::NoError && store.contains(kSound)) {
        s.sound = !saysOff(store.value(kSound).toString());
        return s;
    }
    if (const std::optional<bool> earlier = earlierChoice(earlierFile)) {
        s.sound = *earlier;
        if (Save(store, s))
            QFile::remove(earlierFile);
    }
    return s;
}

bool Save(QSettings& store, const Settings& settings)
{
    store.setValue(kSound, settings.sound);
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace settings
