// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/progress_store.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace progress_store {

namespace {

// The closing space belongs to it: Write() puts the version right after, and Read() takes the rest
// of the line as the version.
const QByteArray kMagic = "tileroots progress ";
const QString kFilePattern = QStringLiteral("pupil-*.txt");
// Stricter than the pattern above, which has wildcards alone: the forty hexadecimal digits are the
// SHA-1 that FileFor() writes. The two must change together, or All() would pass over the pupils'
// files.
const QRegularExpression kFileName(QStringLiteral("^pupil-[0-9a-f]{40}\\.txt$"));

// Returns false whatever happens, so a bool function can return it directly; those returning an
// optional write "fail(...), std::nullopt", where the comma drops the false. `why` may be null.
bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

/// A whole number 0..limit written plainly, as the game writes it.
std::optional<std::uint32_t> count(const QByteArray& field, std::uint32_t limit)
{
    bool ok = false;
    const qulonglong v = field.toULongLong(&ok);
    // toULongLong() takes a leading "+", which the game never writes, hence the separate test. The
    // limit is compared in 64 bits, before the cast, so a bigger number is refused and not
    // wrapped: "256" with a limit of 255 gives nothing.
    if (!ok || field.isEmpty() || field.front() == '+' || v > limit)
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

/// The pupil the file at `path` holds, or nothing, with `why` said, read as far as a file of the game's
/// can be (Read() says what is bigger).
std::optional<Pupil> readFile(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("it cannot be opened: %1").arg(file.errorString())), std::nullopt;
    // One byte past the limit is enough for Read() to see that the file is too big, without
    // loading all of it.
    return Read(file.read(kLargestFile + 1), why);
}

} // namespace

QString CleanName(const QString& typed)
{
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QString::fromUtf8(jeu::kNameRule)));
    // Trimmed before the match, so spaces around a name don't refuse it. The pattern is anchored:
    // the whole name must fit the rule, not a part of it.
    const QString name = typed.trimmed();
    return rule.match(name).hasMatch() ? name : QString();
}

// Read() takes these lines by position and splits them at single spaces, so a change of order or
// spacing must be made in both. A number 7 never drawn, in box 1, is the line "7 0 0 0 1 -". The
// dash stands for no date, as Read() refuses an empty last field.
QByteArray Write(const Pupil& pupil)
{
    QByteArray text = kMagic + QByteArray::number(kFormatVersion) + '\n';
    text += "name " + pupil.name.toUtf8() + '\n';
    text += "best";
    for (std::uint16_t b : pupil.progress.best)
        text += ' ' + QByteArray::number(b);
    text += "\nn drawn hits misses box last\n";
    for (const auto& [n, r] : pupil.progress.numbers)
        text += QByteArray::number(n) + ' ' + QByteArray::number(r.drawn) + ' ' + QByteArray::number(r.hits) + ' ' +
                QByteArray::number(r.misses) + ' ' + QByteArray::number(r.box) + ' ' +
                (r.lastDrawn.empty() ? QByteArray("-") : QByteArray::fromStdString(r.lastDrawn)) + '\n';
    // Lets Read() notice a file cut exactly at the end of a line, which the closing newline alone
    // would not show.
    text += "end\n";
    return text;
}

// Returns at the first thing wrong, so a half-read pupil never gets out. The version is judged
// before the rest of the layout, so that a later game's file is reported as such and not as
// damaged.
std::optional<Pupil> Read(const QByteArray& bytes, QString* why)
{
    if (bytes.isEmpty())
        return fail(why, QStringLiteral("it is empty")), std::nullopt;
    if (bytes.size() > kLargestFile)
        return fail(why, QStringLiteral("it is bigger than the game writes")), std::nullopt;
    if (!bytes.endsWith('\n'))
        return fail(why, QStringLiteral("it was cut short")), std::nullopt;
    // The last newline is taken off first; otherwise split() would add an empty line after "end"
    // and the test on the last line would fail.
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    if (!lines[0].startsWith(kMagic))
        return fail(why, QStringLiteral("it is not a pupil's progress")), std::nullopt;
    const std::optional<std::uint32_t> version = count(lines[0].mid(kMagic.size()), 1000000);
    if (!version || *version == 0)
        return fail(why, QStringLiteral("its version cannot be read")), std::nullopt;
    if (*version > kFormatVersion)
        return fail(why, QStringLiteral("it is of version %1, from a later game (this one reads %2)")
                             .arg(*version).arg(kFormatVersion)), std::nullopt;
    // Five lines are the least: heading, name, best scores, column names and "end", for a pupil
    // with no numbers yet. This also covers the reading of lines[1] to lines[3] below.
    if (lines.size() < 5 || lines.last() != "end")
        return fail(why, QStringLiteral("it was cut short")), std::nullopt;
    Pupil pupil;
    if (!lines[1].startsWith("name ") ||
        (pupil.name = CleanName(QString::fromUtf8(lines[1].mid(5)))).isEmpty())
        return fail(why, QStringLiteral("its name cannot be read")), std::nullopt;
    const QList<QByteArray> best = lines[2].split(' ');
    if (best.size() != 4 || best[0] != "best")
        return fail(why, QStringLiteral("its best scores cannot be read")), std::nullopt;
    for (std::size_t i = 0; i < pupil.progress.best.size(); ++i) {
        // The limit is what 16 bits hold, so the cast below loses nothing. The + 1 steps over the
        // word "best".
        const auto b = count(best[static_cast<int>(i) + 1], 65535);
        if (!b)
            return fail(why, QStringLiteral("its best scores cannot be read")), std::nullopt;
        pupil.progress.best[i] = static_cast<std::uint16_t>(*b);
    }
    if (lines[3] != "n drawn hits misses box last")
        return fail(why, QStringLiteral("its table cannot be read")), std::nullopt;
    for (int i = 4; i < lines.size() - 1; ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        const QString bad = QStringLiteral("line %1 cannot be read").arg(i + 1);
        if (f.size() != 6)
            return fail(why, bad), std::nullopt;
        const std::uint32_t never = 0xFFFFFFFFu;  // no count the game writes is this big
        // A field that count() refuses becomes `never`, which lies above every limit used here, so
        // one test below can find them all.
        const std::uint32_t n = count(f[0], 255).value_or(never), drawn = count(f[1], 4000000000u).value_or(never),
                            hits = count(f[2], 4000000000u).value_or(never),
                            misses = count(f[3], 4000000000u).value_or(never), box = count(f[4], jeu::kBoxes).value_or(never);
        const bool dated = f[5] == "-" || QDate::fromString(QString::fromLatin1(f[5]), Qt::ISODate).isValid();
        // Numbers run from 2 to 255 and boxes from 1 to jeu::kBoxes. A number met twice refuses
        // the whole file, as there is no telling which line is right.
        if (n == never || n < 2 || drawn == never || hits == never || misses == never || box == never || box < 1 ||
            !dated || pupil.progress.numbers.count(static_cast<int>(n)))
            return fail(why, bad), std::nullopt;
        // The order here is not the file's: the date comes before the box, and "-" turns back into
        // an empty string.
        pupil.progress.numbers[static_cast<int>(n)] = {drawn, hits, misses,
                                                       f[5] == "-" ? std::string() : f[5].toStdString(), static_cast<int>(box)};
    }
    return pupil;
}

QString Folder()
{
    // The path depends on the application's name, so that must be set before this is called, as
    // main does.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString FileFor(const QString& folder, const QString& name)
{
    // Case is folded before hashing, so "Zoe" and "ZOE" share one file. Another digest or folding
    // would leave the files already kept unfound.
    const QByteArray digest = QCryptographicHash::hash(name.toCaseFolded().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QStringLiteral("pupil-%1.txt").arg(QString::fromLatin1(digest)));
}

jeu::Progress Load(const QString& folder, const QString& name, QStringList* complaints)
{
    const QString path = FileFor(folder, name);
    // No file means a new pupil, which is no complaint.
    if (!QFile::exists(path))
        return {};
    QString why;
    const std::optional<Pupil> pupil = readFile(path, &why);
    // The name inside is checked too, as a file copied or renamed by hand may hold someone else.
    if (pupil && pupil->name.toCaseFolded() == name.toCaseFolded())
        return pupil->progress;
    if (pupil)
        why = QStringLiteral("it holds another pupil, %1").arg(pupil->name);
    // Kept under another name, for whoever wants to look; the pupil starts afresh.
    const QString aside = path + QStringLiteral(".set-aside-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    // Moved away so that the pupil's next Save() does not replace it. The new name no longer ends
    // in ".txt", so All() does not list it.
    const bool moved = QFile::rename(path, aside);
    if (complaints)
        *complaints << (moved ? QStringLiteral("the progress of %1 in %2 cannot be read (%3): set aside as %4; %1 starts afresh")
                                    .arg(name, path, why, aside)
                              : QStringLiteral("the progress of %1 in %2 cannot be read (%3), nor set aside; %1 starts afresh")
                                    .arg(name, path, why));
    return {};
}

bool Save(const QString& folder, const Pupil& pupil, QString* error, const std::function<void()>& beforeCommit)
{
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("the folder %1 cannot be made").arg(folder));
    QSaveFile file(FileFor(folder, pupil.name));
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    // The result is not tested here: QSaveFile remembers a failed write, and commit() then returns
    // false and leaves the old file in place.
    file.write(Write(pupil));
    if (beforeCommit)
        beforeCommit();
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

std::vector<Pupil> All(const QString& folder, QStringList* complaints)
{
    std::vector<Pupil> pupils;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList({kFilePattern}, QDir::Files, QDir::Name)) {
        if (!kFileName.match(entry).hasMatch())  // a file set aside, or one being written
            continue;
        QString why;
        if (std::optional<Pupil> pupil = readFile(dir.filePath(entry), &why))
            pupils.push_back(std::move(*pupil));
        else if (complaints)
            *complaints << QStringLiteral("%1 cannot be read (%2): passed over").arg(dir.filePath(entry), why);
    }
    // The files came in the order of their digests, which means nothing to a reader.
    std::sort(pupils.begin(), pupils.end(), [](const Pupil& a, const Pupil& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return pupils;
}

QByteArray Export(const std::vector<Pupil>& pupils)
{
    // The names must stay in the order of the fields written below. A number never drawn leaves
    // the last field empty, without the dash of the pupil's file, and a pupil with no numbers gets
    // no line.
    QByteArray text = "pupil;n;drawn;hits;misses;box;last_drawn\n";
    for (const Pupil& p : pupils)
        for (const auto& [n, r] : p.progress.numbers)
            text += p.name.toUtf8() + ';' + QByteArray::number(n) + ';' + QByteArray::number(r.drawn) + ';' +
                    QByteArray::number(r.hits) + ';' + QByteArray::number(r.misses) + ';' +
                    QByteArray::number(r.box) + ';' + QByteArray::fromStdString(r.lastDrawn) + '\n';
    return text;
}

bool ExportTo(const QString& folder, const QString& file, QString* error, QStringList* complaints)
{
    QSaveFile out(file);
    // Opened before the pupils are read, so a file that cannot be written is told at once.
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("%1: %2").arg(file, out.errorString()));
    // Pupils that cannot be read go to `complaints` and do not make the export fail.
    out.write(Export(All(folder, complaints)));
    if (!out.commit())
        return fail(error, QStringLiteral("%1: %2").arg(file, out.errorString()));
    return true;
}

} // namespace progress_store
