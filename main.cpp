// TILEROOTS: steer the falling formula onto its square.
#include "window/look.h"
#include "window/tform1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TILEROOTS"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TILEROOTS_APP_ID));  // the desktop entry the window belongs to
    QApplication::setWindowIcon(look::GameIcon());
    TForm1 form;
    form.show();
    return QApplication::exec();
}
