// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the window during a game, as the program draws it, into a PNG: the picture of the README
// and of the software centres. A fixed seed makes the same picture every time.
//
// usage: tileroots_screenshot OUTPUT.png [REFERENCE.png]
//   with a reference, fails unless the picture drawn is that one, pixel for pixel
#include "game/jeu.h"
#include "game/random.h"
#include "window/tform1.h"

#include <QApplication>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

/// Steers the brick in play over `column` and drops it until it lands, by the window's key handler.
void landAt(TForm1& form, int column)
{
    const int left = jeu::ColumnLeft(column);
    while (form.brickLeft() != left)
        form.FormKeyDown(form.brickLeft() > left ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
    const int landings = jeu::Score + jeu::Misses;
    while (jeu::Score + jeu::Misses == landings)
        form.FormKeyDown(Qt::Key_Down, Qt::NoModifier);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [REFERENCE.png]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    TForm1 form;
    jeu::RandSeed(2026);
    form.Button1Click();
    for (int i = 0; i < 7; ++i)
        landAt(form, jeu::TargetSlot);                       // seven hits
    landAt(form, jeu::TargetSlot % jeu::kColumns + 1);       // and one miss
    form.FormKeyDown(Qt::Key_Right, Qt::NoModifier);
    for (int i = 0; i < 5; ++i)
        form.FormKeyDown(Qt::Key_Down, Qt::NoModifier);
    form.stopChrono();
    const QImage picture = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3) {
        const QImage reference = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
        if (reference.size() != picture.size()) {
            std::fprintf(stderr, "the picture is %dx%d, the reference %s %dx%d\n", picture.width(), picture.height(),
                         argv[2], reference.width(), reference.height());
            return 1;
        }
        int differ = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                differ += picture.pixel(x, y) != reference.pixel(x, y);
        if (differ) {
            std::fprintf(stderr, "%d pixels differ from %s\n", differ, argv[2]);
            return 1;
        }
    }
    return 0;
}
