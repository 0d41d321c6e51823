// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"

#include "app/progress_store.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <optional>

namespace settings {

namespace {

/// The game's settings are a few short lines; anything bigger is not theirs, and is not read.
constexpr qint64 kLargestFile = 4096;
const QString kSound = QStringLiteral("sound");
const QString kSquares = QStringLiteral("squares");
const QString kFall = QStringLiteral("fall");
const QString kPlayer = QStringLiteral("player");
const QString kProgress = QStringLiteral("progress");

/// Whether `store` can be read as the game's: not damaged, not grown past what the game writes.
bool readable(QSettings& store)
{
    const QFileInfo file(store.fileName());
    if (file.isFile() && file.size() > kLargestFile)
        return false;
    store.sync();
    return store.status() == QSettings::NoError;
}

/// Whether `value` says the sounds are off: only what the game writes, or a hand's plain "off";
/// anything else is the default, on.
bool saysOff(const QString& value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("false") || v == QLatin1String("off") || v == QLatin1String("0");
}

std::optional<jeu::Squares> readSquares(const QString& text)
{
    const QString v = text.trimmed().toLower();
    if (v == QLatin1String("ramp"))
        return jeu::Squares{};
    static const QRegularExpression range(QStringLiteral("^(\\d{1,3})\\s*-\\s*(\\d{1,3})$"));
    const QRegularExpressionMatch m = range.match(v);
    if (!m.hasMatch())
        return std::nullopt;
    const int first = m.captured(1).toInt(), last = m.captured(2).toInt();
    if (!jeu::Playable(first, last))
        return std::nullopt;
    return jeu::Squares{first, last};
}

std::optional<jeu::Fall> readFall(const QString& text)
{
    const QString v = text.trimmed().toLower();
    for (jeu::Fall f : {jeu::Fall::Ramp, jeu::Fall::Steady, jeu::Fall::Key})
        if (v == FallText(f))
            return f;
    return std::nullopt;
}

/// One key from the player's settings, else the school's, read by `read`; a value that cannot be
/// played (that `read` refuses) is told in `complaints`, with its `meaning`, and passed over.
template <typename T, typename Read>
std::optional<T> lookUp(const QString& key, QSettings* const (&stores)[2], Read read, const QString& meaning,
                        QStringList* complaints)
{
    for (QSettings* store : stores) {
        if (!store || !store->contains(key))
            continue;
        const QString text = store->value(key).toString();
        if (const std::optional<T> value = read(text))
            return value;
        if (complaints)
            *complaints << QStringLiteral("%1=%2 in %3 cannot be played (%4): passed over")
                               .arg(key, text, store->fileName(), meaning);
    }
    return std::nullopt;
}

} // namespace

Settings Load(QSettings& own, QSettings& school, QStringList* complaints)
{
    QSettings* const stores[2] = {readable(own) ? &own : nullptr, readable(school) ? &school : nullptr};
    Settings s;
    // Any value of the sound's is read: what is not "off" is on.
    const auto soundOn = [](const QString& text) { return std::optional<bool>(!saysOff(text)); };
    if (const auto sound = lookUp<bool>(kSound, stores, soundOn, QString(), complaints))
        s.sound = *sound;
    if (const auto squares = lookUp<jeu::Squares>(kSquares, stores, readSquares,
                                                  QStringLiteral("FIRST-LAST, from 2 to 255, five numbers at least, "
                                                                 "or ramp"),
                                                  complaints))
        s.choice.squares = *squares;
    if (const auto fall = lookUp<jeu::Fall>(kFall, stores, readFall, QStringLiteral("ramp, steady or key"), complaints))
        s.choice.fall = *fall;
    // The last name given is the account's; a name that cannot be a pupil's is nobody.
    if (stores[0])
        s.player = progress_store::CleanName(stores[0]->value(kPlayer).toString());
    // Either settings can turn the keeping off; neither turns it on against the other.
    for (QSettings* store : stores)
        if (store && store->contains(kProgress) && saysOff(store->value(kProgress).toString()))
            s.progress = false;
    return s;
}

bool SavePlayer(QSettings& own, const QString& name)
{
    if (own.value(kPlayer).toString() == name)  // absent is nobody too: a guest writes nothing
        return true;
    own.setValue(kPlayer, name);
    own.sync();
    return own.status() == QSettings::NoError;
}

bool SaveSound(QSettings& own, bool on)
{
    own.setValue(kSound, on);
    own.sync();
    return own.status() == QSettings::NoError;
}

bool SaveChoice(QSettings& own, const jeu::Choice& choice)
{
    own.setValue(kSquares, SquaresText(choice.squares));
    own.setValue(kFall, FallText(choice.fall));
    own.sync();
    return own.status() == QSettings::NoError;
}

QString SquaresText(const jeu::Squares& squares)
{
    return squares.chosen() ? QStringLiteral("%1-%2").arg(squares.first).arg(squares.last) : QStringLiteral("ramp");
}

QString FallText(jeu::Fall fall)
{
    switch (fall) {
    case jeu::Fall::Steady:
        return QStringLiteral("steady");
    case jeu::Fall::Key:
        return QStringLiteral("key");
    case jeu::Fall::Ramp:
        break;
    }
    return QStringLiteral("ramp");
}

} // namespace settings
