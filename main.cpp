// SPDX-License-Identifier: GPL-3.0-or-later
// TILEROOTS: steer the falling formula onto its square.
#include "window/tform1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The desktop knows the game by its id: the window's X11 class (from the application's name) and
    // its Wayland app id (from the desktop entry's name) both match the desktop entry's.
    QApplication::setApplicationName(QStringLiteral(TILEROOTS_APP_ID));
    QGuiApplication::setDesktopFileName(QStringLiteral(TILEROOTS_APP_ID));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("TILEROOTS"));
    TForm1 form;
    QApplication::setWindowIcon(form.windowIcon());  // the program's icon is the window's
    form.show();
    return QApplication::exec();
}
