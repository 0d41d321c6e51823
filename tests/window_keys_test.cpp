// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard preview: the window sees every arrow press once, before the focused control, which then gets it unchanged.
#include "tests/window_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

using namespace testing_support;

namespace {

/// Counts the key presses that reach one control, with their keys and modifiers.
class KeySpy : public QObject {
public:
    // The filter sits on the target itself, so it runs before that control's own handling of the
    // key and records what is delivered there.
    explicit KeySpy(QWidget* target) : target_(target) { target->installEventFilter(this); }
    // The target may be destroyed before the spy. The guarded pointer is then null and there is no
    // filter left to take off.
    ~KeySpy() override
    {
        if (target_)
            target_->removeEventFilter(this);
    }
    QList<QPair<int, Qt::KeyboardModifiers>> presses; ///< every press seen, in order

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            presses << qMakePair(k->key(), k->modifiers());
        }
        // Returning false lets the press travel on to the control. Returning true would swallow
        // it, and the control under test would no longer react.
        return false;
    }

private:
    QPointer<QWidget> target_;
};

} // namespace

// Each test starts with a running game and the brick at (280, 48). One column is 56 pixels and one
// drop 32, so left leads to x 224, right to x 336 and down to y 80.
class WindowKeysTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    /// The control that has the focus for each case: during a game, or with the explanations open.
    QWidget* focusFor(const QString& which)
    {
        if (which == "Button2")
            return form->Button2;
        if (which == "Edit1")
            return form->Edit1;
        // Memo1 and Button3 are hidden until the explanations open, and a hidden control cannot
        // take the focus.
        Click(*form, form->Button2);  // open the explanations
        // The cast gives both branches a common pointer type. Any other name ends up at Button3.
        return which == "Memo1" ? static_cast<QWidget*>(form->Memo1) : form->Button3;
    }

private Q_SLOTS:
    void init()
    {
        form = OpenWindow(3);
        QVERIFY(form);
        Click(*form, form->Button1);
        QVERIFY(form->chrono->isActive());
    }
    void cleanup() { form.reset(); }

    void oneLeftMovesTheBrickOneColumnWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("button") << "Button2";
        QTest::newRow("score field") << "Edit1";
        QTest::newRow("explanations") << "Memo1";
        QTest::newRow("back button") << "Button3";
    }

    void oneLeftMovesTheBrickOneColumnWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        QWidget* target = focusFor(focus);
        target->setFocus();
        // Focus may arrive only once the event loop has run, so this polls instead of comparing at
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        KeySpy spy(target);
        Press(*form, Qt::Key_Left);
        // Exactly one step: 280 - 56 = 224. A press handled twice would give 168.
        QCOMPARE(form->calcul->x(), 224);
        // Zero would mean the window kept the press for itself, two that it was delivered again.
        QCOMPARE(spy.presses.size(), 1);
        QCOMPARE(spy.presses.first().first, int(Qt::Key_Left));
        QCOMPARE(spy.presses.first().second, Qt::NoModifier);
    }

    void theScoreFieldStillMovesItsCaret()
    {
        form->Edit1->setText("12345");
        form->Edit1->setFocus();
        form->Edit1->setCursorPosition(5);
        Press(*form, Qt::Key_Left);
        QCOMPARE(form->Edit1->cursorPosition(), 4);
        QCOMPARE(form->calcul->x(), 224);
        Press(*form, Qt::Key_Right);
        QCOMPARE(form->Edit1->cursorPosition(), 5);
        QCOMPARE(form->calcul->x(), 280);
    }

    void theExplanationsStillMoveTheirCaret()
    {
        Click(*form, form->Button2);
        form->Memo1->setFocus();
        QTextCursor c = form->Memo1->textCursor();
        // Position 10 lies inside the first line, so one press to the right has room to reach 11.
        c.setPosition(10);
        form->Memo1->setTextCursor(c);
        Press(*form, Qt::Key_Right);
        QCOMPARE(form->Memo1->textCursor().position(), 11);
        QCOMPARE(form->calcul->x(), 336);
    }

    void aHeldDownArrowDropsOncePerRepeat()
    {
        Hold(*form, Qt::Key_Down, 4);
        // The first press and its 4 repeats make 5 drops: 48 + 160 = 208, still well above the
        // panels at y 400.
        QCOMPARE(form->calcul->y(), 48 + 5 * 32);
        QVERIFY(form->chrono->isActive());
    }

    void keysAndModifiers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPoint>("brick");
        QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << QPoint(224, 48);
        QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << QPoint(336, 48);
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << QPoint(280, 80);
        QTest::newRow("keypad left") << int(Qt::Key_Left) << int(Qt::KeypadModifier) << QPoint(224, 48);
        QTest::newRow("keypad down") << int(Qt::Key_Down) << int(Qt::KeypadModifier) << QPoint(280, 80);
        QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QPoint(336, 48);
        QTest::newRow("ctrl down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << QPoint(280, 80);
        QTest::newRow("alt left") << int(Qt::Key_Left) << int(Qt::AltModifier) << QPoint(224, 48);
        // From this row on the expected place is the starting one, because these keys must not
        // move the brick.
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QPoint(280, 48);
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << QPoint(280, 48);
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << QPoint(280, 48);
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << QPoint(280, 48);
        QTest::newRow("keypad 4") << int(Qt::Key_4) << int(Qt::KeypadModifier) << QPoint(280, 48);
    }

    void keysAndModifiers()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPoint, brick);
        Press(*form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Both coordinates count, so a sideways key that also dropped the brick would fail. The
        // check must come before the first timer tick, which would add 32 to y.
        QCOMPARE(form->calcul->pos(), brick);
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
