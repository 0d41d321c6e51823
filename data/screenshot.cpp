// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the window during a game, as the program draws it, into a PNG: the picture of the README
// and of the software centres. A fixed seed makes the same picture every time.
//
// usage: tileroots_screenshot OUTPUT.png
#include "game/jeu.h"
#include "game/random.h"
#include "window/tform1.h"

#include <QApplication>
#include <QImage>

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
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
    if (!form.grab().toImage().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
