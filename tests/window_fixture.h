// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/jeu.h"
#include "game/random.h"
#include "window/controls.h"
#include "window/screen_reader.h"
#include "window/precise_timer.h"
#include "window/tform1.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <memory>

namespace testing_support {

/// Counts the sentences the window's narrator hands screen readers, whichever way Qt hands them on.
class SentenceCounter : public QObject {
public:
    explicit SentenceCounter(QWidget& window)
    {
        auto* narrator = window.findChild<screen_reader::Narrator*>();
        Q_ASSERT(narrator);
        connect(narrator, &screen_reader::Narrator::said, this, [this] { ++said; });
    }
    int said = 0; ///< sentences since the count was last cleared
};

/// A freshly opened game window, as the program opens it, with the random source seeded for an exact run.
inline std::unique_ptr<TForm1> OpenWindow(std::uint64_t seed = 1)
{
    jeu::ResetModule();
    jeu::SetRandomSource({});
    auto form = std::make_unique<TForm1>();
    jeu::RandSeed(seed);  // after FormCreate, which seeds from the clock
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    form->activateWindow();
    (void)QTest::qWaitForWindowActive(form.get());
    return form;
}

/// What follows a handler once the window is back in its event loop: what the handler left queued,
/// such as the narration of what it brought.
inline void HandlerEnds()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

/// A tick of the fall timer, and the event loop going on after it.
inline void Tick(TForm1& form)
{
    form.chronoTimer();
    HandlerEnds();
}

/// A key pressed and released as the platform delivers it: to the window, on its way to the focused control.
inline void Press(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(form.windowHandle(), key, modifiers);
    HandlerEnds();
}

/// A key held down: the first press and then `repeats` auto-repeated presses, then the release.
inline void Hold(TForm1& form, Qt::Key key, int repeats)
{
    QTest::simulateEvent(form.windowHandle(), true, key, Qt::NoModifier, QString(), false);
    for (int i = 0; i < repeats; ++i)
        QTest::simulateEvent(form.windowHandle(), true, key, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(form.windowHandle(), false, key, Qt::NoModifier, QString(), false);
    HandlerEnds();
}

/// A left click at a point of the window's client area, delivered to whatever the player would hit there.
inline void ClickAt(TForm1& form, QPoint point)
{
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    HandlerEnds();
}

/// A left click in the middle of a button's place in the window.
inline void Click(TForm1& form, QPushButton* button)
{
    ClickAt(form, button->geometry().center());
}

/// The window's picture as it is rendered now, at one pixel per client pixel.
inline QImage Picture(TForm1& form)
{
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// Steers the brick over `column` and drops it until it lands, all by keys.
inline void LandByKeys(TForm1& form, int column)
{
    const int left = jeu::ColumnLeft(column);
    while (form.brickLeft() > left)
        Press(form, Qt::Key_Left);
    while (form.brickLeft() < left)
        Press(form, Qt::Key_Right);
    const int misses = jeu::Misses;
    const int score = jeu::Score;
    while (jeu::Misses == misses && jeu::Score == score)
        Press(form, Qt::Key_Down);
}

/// Lands the brick in play on its own panel.
inline void HitByKeys(TForm1& form) { LandByKeys(form, jeu::TargetSlot); }
/// Lands the brick in play next to its own panel.
inline void MissByKeys(TForm1& form) { LandByKeys(form, jeu::TargetSlot % jeu::kColumns + 1); }

} // namespace testing_support
