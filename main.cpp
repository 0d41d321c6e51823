// TILEROOTS: steer the falling formula onto its square.
#include "window/tform1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TILEROOTS"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TILEROOTS_APP_ID));  // the desktop entry the window belongs to
    TForm1 form;
    QApplication::setWindowIcon(form.windowIcon());  // the program's icon is the window's
    form.show();
    return QApplication::exec();
}
