// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pupils.h"

#include "app/settings.h"

#include <QDate>
#include <QSettings>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fprintf(stderr, "tileroots: %s\n", line.toLocal8Bit().constData());
}

std::string today()
{
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

} // namespace

FilePupils::FilePupils(QString folder, QSettings* own) : folder_(std::move(folder)), own_(own) {}

jeu::Progress* FilePupils::play(const QString& typed)
{
    const QString name = progress_store::CleanName(typed);
    // Done before the empty name returns, so that a guest's turn also clears the last name kept.
    if (own_)
        settings::SavePlayer(*own_, name);
    if (name.isEmpty())
        return nullptr;
    // The file is read the first time a name is met in this run; later turns go on from memory,
    // which keeps what could not be saved. The pointer handed out points into this entry, so
    // entries must stay while a game may use it.
    auto& pupil = met_[name.toCaseFolded()];
    if (!pupil) {
        QStringList complaints;
        pupil = std::make_unique<progress_store::Pupil>(progress_store::Pupil{name, progress_store::Load(folder_, name, &complaints)});
        for (const QString& c : complaints)
            say(c);
    }
    pupil->name = name;
    pupil->progress.today = today();
    return &pupil->progress;
}

void FilePupils::landed(const jeu::Progress& progress)
{
    for (auto& [key, pupil] : met_) {
        // Compared by address, not by content: `progress` must be the very object play() returned,
        // and a copy would match nobody.
        if (&pupil->progress != &progress)
            continue;
        QString error;
        // The exchange runs when a save fails, so the first failure is said and later ones stay
        // silent.
        if (!progress_store::Save(folder_, *pupil, &error) && !std::exchange(told_, true))
            say(QStringLiteral("the progress of %1 cannot be kept in %2 (%3): it holds for this run")
                    .arg(pupil->name, folder_, error));
        pupil->progress.today = today();  // the next bricks, past midnight
        return;
    }
}

bool FilePupils::exportTo(const QString& file, QString* error)
{
    QStringList complaints;
    const bool written = progress_store::ExportTo(folder_, file, error, &complaints);
    for (const QString& c : complaints)
        say(c);
    return written;
}
