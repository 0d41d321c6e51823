// SPDX-License-Identifier: GPL-3.0-or-later
// The floor the toolkit sets: a bare Qt 6 Widgets window of the game's size, green, with one push
// button and nothing else. With a mode it does the least that the game's measure needs.
//
// usage: tileroots_floor                        the bare window
//        tileroots_floor ticks INTERVAL COUNT   its button steps down on a default QTimer: COUNT tick deviations
//        tileroots_floor keys COUNT             Left and Right move its button: COUNT key latencies
//        tileroots_floor steer                  Left and Right move its button, for a measure from outside
//        tileroots_floor fall                   its button steps down every 100 ms, until it is closed
//        tileroots_floor score-field            a line edit where the game's score is, with the focus
//        tileroots_floor after-sounds           at rest (it makes no sound)
#include "benchmarks/meters.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

/// Moves the button one column on Left and Right, watching keys where the game does: on the window.
class ArrowMover : public QObject {
public:
    explicit ArrowMover(QPushButton* button) : button_(button) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Left)
                button_->move(button_->x() - 56, button_->y());
            else if (key == Qt::Key_Right)
                button_->move(button_->x() + 56, button_->y());
        }
        return false;
    }

private:
    QPushButton* button_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("TILEROOTS floor"));
    window.resize(602, 503);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    QPushButton button(QStringLiteral("Nouvelle partie"), &window);
    button.setGeometry(168, 16, 129, 25);
    window.show();

    const char* mode = argc > 1 ? argv[1] : "";
    QTimer fall;  // the toolkit's default timer, as a bare program has it
    int steps = 0;
    std::unique_ptr<bench::TickMeter> ticks;
    std::unique_ptr<bench::KeyLatencyMeter> keys;
    ArrowMover mover(&button);
    auto startFalling = [&](int interval) {
        QObject::connect(&fall, &QTimer::timeout, [&, interval] {
            if (ticks)
                ticks->chronoTicked();
            button.move(button.x(), button.y() + 32);
            if (++steps == 11) {  // like a brick landing: back to the top, the timer started again
                steps = 0;
                fall.stop();
                button.move(button.x(), 16);
                fall.start(interval);
                if (ticks)
                    ticks->chronoStarted(interval);
            }
        });
        fall.start(interval);
        if (ticks)
            ticks->chronoStarted(interval);
    };

    if (std::strcmp(mode, "ticks") == 0 && argc == 4) {
        ticks = std::make_unique<bench::TickMeter>(std::atoi(argv[3]));
        const int interval = std::atoi(argv[2]);
        QTimer::singleShot(300, &window, [&, interval] { startFalling(interval); });
    } else if (std::strcmp(mode, "keys") == 0 && argc == 3) {
        window.windowHandle()->installEventFilter(&mover);
        keys = std::make_unique<bench::KeyLatencyMeter>(&window, std::atoi(argv[2]));
        window.activateWindow();  // the keys come to it wherever the pointer is
        button.move(280, 200);
        keys->start();
    } else if (std::strcmp(mode, "steer") == 0) {
        window.windowHandle()->installEventFilter(&mover);
        button.move(280, 200);
    } else if (std::strcmp(mode, "fall") == 0) {
        QTimer::singleShot(300, &window, [&] {
            startFalling(100);
            bench::ReportReady();
        });
    } else if (std::strcmp(mode, "after-sounds") == 0) {
        QTimer::singleShot(300, &window, [] { bench::ReportReady(); });  // it has no sounds: just at rest
    } else if (std::strcmp(mode, "score-field") == 0) {
        auto* field = new QLineEdit(&window);
        field->setGeometry(24, 120, 97, 31);
        field->show();
        QTimer::singleShot(300, &window, [&window, field] {
            window.activateWindow();
            field->setFocus(Qt::MouseFocusReason);
            bench::ReportReady();
        });
    } else if (argc > 1) {
        std::fprintf(stderr, "unknown mode\n");
        return 2;
    }
    return QApplication::exec();
}
