// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window, measured from inside for the benchmarks.
//
// usage: tileroots_probe ticks INTERVAL COUNT   a game falling at INTERVAL ms: COUNT tick deviations
//        tileroots_probe keys COUNT             a game held still: COUNT key latencies
//        tileroots_probe fall                   a game falling at 100 ms, until it is closed
//        tileroots_probe score-field            the window idle with the focus in the score field
//        tileroots_probe after-sounds           a game played until a brick has landed, its sounds heard,
//                                               then held by the explanations: at rest
// The sounds play as in the game: on the system's output, unless the player's settings turn them off.
// Every brick's target is the middle panel, so the bricks fall straight onto it and the game goes on.
#include "benchmarks/meters.h"
#include "game/jeu.h"
#include "game/random.h"
#include "app/settings.h"
#include "sound/player.h"
#include "window/tform1.h"

#include <QApplication>
#include <QSettings>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ticks INTERVAL COUNT | keys COUNT | fall | score-field | after-sounds\n", argv[0]);
        return 2;
    }
    const char* mode = argv[1];

    QSettings store(QSettings::UserScope, settings::kOrganisation, settings::kApplication);
    store.setFallbacksEnabled(false);
    QSettings school(QSettings::SystemScope, settings::kOrganisation, settings::kApplication);
    TForm1 form;
    form.setPlayer(std::make_unique<sound::Player>(sound::SystemSpeaker(), settings::Load(store, school).sound));
    jeu::RandSeed(1);
    jeu::SetRandomSource([](std::uint32_t n) {
        static std::uint32_t s = 12345;
        s = s * 1103515245u + 12345u;
        return n == jeu::kColumns ? 2u : (s >> 16) % n;  // target: always the middle slot
    });
    form.show();

    std::unique_ptr<bench::TickMeter> ticks;
    std::unique_ptr<bench::KeyLatencyMeter> keys;
    auto startFalling = [&form](int interval) {
        form.Button1Click();
        form.stopChrono();
        form.setChronoInterval(interval);
        form.startChrono();
    };

    if (std::strcmp(mode, "ticks") == 0 && argc == 4) {
        ticks = std::make_unique<bench::TickMeter>(std::atoi(argv[3]));
        form.setFallListener(ticks.get());
        const int interval = std::atoi(argv[2]);
        QTimer::singleShot(300, &form, [=] { startFalling(interval); });
    } else if (std::strcmp(mode, "keys") == 0 && argc == 3) {
        keys = std::make_unique<bench::KeyLatencyMeter>(&form, std::atoi(argv[2]));
        form.activateWindow();  // the keys come to it wherever the pointer is
        form.Button1Click();
        form.stopChrono();
        keys->start();
    } else if (std::strcmp(mode, "fall") == 0) {
        QTimer::singleShot(300, &form, [=] {
            startFalling(100);
            bench::ReportReady();
        });
    } else if (std::strcmp(mode, "after-sounds") == 0) {
        QTimer::singleShot(300, &form, [=] { startFalling(100); });
        // A brick lands after 11 steps; then the explanations hold the fall, and the output has the
        // time to close (1.5 s after the last sound, seen by a thread that looks every 0.5 s).
        QTimer::singleShot(2000, &form, [&form] { form.Button2Click(); });
        QTimer::singleShot(5000, &form, [] { bench::ReportReady(); });
    } else if (std::strcmp(mode, "score-field") == 0) {
        QTimer::singleShot(300, &form, [&form] {
            form.activateWindow();
            form.Edit1->setFocus(Qt::MouseFocusReason);  // as a click in the field puts it there
            bench::ReportReady();
        });
    } else {
        std::fprintf(stderr, "unknown mode\n");
        return 2;
    }
    const int status = QApplication::exec();
    form.setFallListener(nullptr);
    return status;
}
