// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping a pupil's progress costs the player: the landing handler (the fall step that lands a
// brick, its file written whole before the next brick comes), a fall step that lands nothing and a key
// press, each timed in the game's own window, for a named pupil whose file is the largest the game
// writes (every number from 2 to 255 met) and for nobody, in turns within one run. The files are
// written in a folder beside where the benchmark runs, on that disk.
//
// usage: tileroots_landing [--landings N]
#include "app/pupils.h"
#include "game/jeu.h"
#include "window/choice_panel.h"
#include "window/tform1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

/// Medians and 95th percentiles of each measure, in ms.
struct Times {
    std::vector<double> landing, step, key;
};

double nth(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

double timed(const std::function<void()>& act)
{
    QElapsedTimer t;
    t.start();
    act();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

/// `landings` bricks of a game in 2..255 by the down arrow alone, each steered onto its square: the
/// landing, the fall step before it and a key press (steering) timed each.
void play(TForm1& form, int landings, Times& into)
{
    form.Button1Click();
    for (int i = 0; i < landings; ++i) {
        const int target = jeu::ColumnLeft(jeu::TargetSlot);
        while (form.brickLeft() > target)
            into.key.push_back(timed([&] { form.FormKeyDown(Qt::Key_Left, Qt::NoModifier); }));
        while (form.brickLeft() < target)
            form.FormKeyDown(Qt::Key_Right, Qt::NoModifier);
        while (form.brickTop() < jeu::kLowestTop - jeu::kStepHeight)
            form.chronoTimer();
        into.step.push_back(timed([&] { form.chronoTimer(); }));
        into.landing.push_back(timed([&] { form.chronoTimer(); }));
        QCoreApplication::processEvents();  // the narrator's and the window's own work after each handler
    }
}

} // namespace

int main(int argc, char* argv[])
{
    int landings = 400;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--landings") == 0)
            landings = std::max(10, std::atoi(argv[i + 1]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("landing-bench-XXXXXX")));
    FilePupils pupils(folder.path(), nullptr);
    jeu::Progress* zoe = pupils.play(QStringLiteral("Zoe"));
    for (int n = jeu::kLowestNumber; n <= jeu::kHighestNumber; ++n) {  // the largest file the game writes
        zoe->drawn(n);
        zoe->hit(n);
    }
    pupils.landed(*zoe);
    const qint64 size = QFileInfo(progress_store::FileFor(folder.path(), QStringLiteral("Zoe"))).size();

    TForm1 form;
    form.Choix->setChoice({.squares = {jeu::kLowestNumber, jeu::kHighestNumber}, .fall = jeu::Fall::Key});
    Times named, nobody;
    const int round = 20;
    for (int done = 0; done < landings; done += round) {  // in turns, so that both meet the same machine
        form.setPupilKeeper(&pupils, QStringLiteral("Zoe"));
        play(form, round, named);
        form.setPupilKeeper(nullptr);
        play(form, round, nobody);
    }
    std::printf("## What keeping a pupil's progress costs (%d landings each, a file of %lld bytes, in %s)\n\n",
                landings, static_cast<long long>(size), qPrintable(folder.path()));
    std::printf("| handler | named pupil, median (p95) | nobody, median (p95) | added, median |\n|---|---|---|---|\n");
    const auto row = [](const char* what, const std::vector<double>& a, const std::vector<double>& b) {
        std::printf("| %s | %.3f ms (%.3f) | %.3f ms (%.3f) | %.3f ms |\n", what, nth(a, 0.5), nth(a, 0.95), nth(b, 0.5),
                    nth(b, 0.95), nth(a, 0.5) - nth(b, 0.5));
    };
    row("a landing (its file written whole)", named.landing, nobody.landing);
    row("a fall step that lands nothing", named.step, nobody.step);
    row("a key press (steering)", named.key, nobody.key);
    return 0;
}
