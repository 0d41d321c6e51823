// SPDX-License-Identifier: GPL-3.0-or-later
// TILEROOTS: steer the falling formula onto its square.
#include "app/command_line.h"
#include "app/progress_store.h"
#include "app/pupils.h"
#include "app/qt_french.h"
#include "app/settings.h"
#include "sound/player.h"
#include "window/accessible_roles.h"
#include "window/choice_panel.h"
#include "window/pupil_panel.h"
#include "window/tform1.h"

#include <QApplication>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// The names the program is known by, to the desktop and to Qt's folders (the pupils' progress is kept
/// under the application's name, in QStandardPaths' AppDataLocation).
void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral(TILEROOTS_APP_ID));
    QCoreApplication::setApplicationVersion(QStringLiteral(TILEROOTS_VERSION));
}

/// --export-progress FILE: every pupil's progress for a teacher, with no window.
int exportProgress(int argc, char* argv[], const std::string& file)
{
    QCoreApplication app(argc, argv);
    nameTheProgram();
    QString error;
    QStringList complaints;
    const bool written = progress_store::ExportTo(progress_store::Folder(), QString::fromLocal8Bit(file.c_str()), &error,
                                                  &complaints);
    for (const QString& complaint : complaints)
        std::fprintf(stderr, "tileroots: %s\n", complaint.toLocal8Bit().constData());
    if (!written) {
        std::fprintf(stderr, "tileroots: the progress cannot be written to %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // --help, --version, a wrong option and a missing display are answered before Qt looks for a screen.
    const command_line::Decision decision = command_line::Decide(
        "tileroots", TILEROOTS_VERSION, std::vector<std::string>(argv + 1, argv + argc),
        {environment("DISPLAY"), environment("WAYLAND_DISPLAY"), environment("QT_QPA_PLATFORM")});
    if (decision.action == command_line::Action::Export)
        return exportProgress(argc, argv, decision.file);
    if (decision.action != command_line::Action::Play) {
        std::fputs(decision.text.c_str(), decision.action == command_line::Action::Print ? stdout : stderr);
        return decision.status;
    }

#ifdef Q_OS_WIN
    // Qt's FreeType engine draws the game's text as it is drawn on Linux, the window the same pixel for
    // pixel; Windows' own engines draw the comic face thinner and greyer. -platform or QT_QPA_PLATFORM
    // choose otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
    // Before the application, so that screen readers know the game by its name from the first query.
    accessible_roles::Install();
    QApplication app(argc, argv);
    // The desktop knows the game by its id: the window's X11 class (from the application's name) and
    // its Wayland app id (from the desktop entry's name) both match the desktop entry's. People know it
    // by its display name, which is also what screen readers call the application.
    nameTheProgram();
    QGuiApplication::setDesktopFileName(QStringLiteral(TILEROOTS_APP_ID));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("TILEROOTS"));
    // Qt's own words (the text boxes' menus) in French, as the game's; English where no catalogue is found.
    QTranslator qtWords;
    qt_french::Use(qtWords, qt_french::Folders(QCoreApplication::applicationDirPath()));
    // The player's choices are kept under the game's name: tileroots/tileroots.conf in the user's
    // settings folder on Linux, Software\tileroots\tileroots in the user's registry on Windows; a
    // school's, for every account, in the system's (/etc/xdg, HKEY_LOCAL_MACHINE), read apart.
    QSettings own(QSettings::UserScope, settings::kOrganisation, settings::kApplication);
    own.setFallbacksEnabled(false);
    QSettings school(QSettings::SystemScope, settings::kOrganisation, settings::kApplication);
    QStringList complaints;
    const settings::Settings kept = settings::Load(own, school, &complaints);
    for (const QString& complaint : complaints)
        std::fprintf(stderr, "tileroots: %s\n", complaint.toLocal8Bit().constData());
    TForm1 form;
    // --mute silences this run alone; M changes the choice and keeps it.
    form.setPlayer(std::make_unique<sound::Player>(sound::SystemSpeaker(), kept.sound && !decision.mute,
                                                   [&own](bool on) { settings::SaveSound(own, on); }));
    form.Choix->setChoice(kept.choice);
    form.setChoiceKeeper([&own](const jeu::Choice& choice) { settings::SaveChoice(own, choice); });
    // Each pupil who gives a name has their progress kept, unless the school or the account turned it off.
    FilePupils pupils(progress_store::Folder(), &own);
    if (kept.progress)
        form.setPupilKeeper(&pupils, kept.player);
    QApplication::setWindowIcon(form.windowIcon());  // the program's icon is the window's
    form.show();
    return QApplication::exec();
}
