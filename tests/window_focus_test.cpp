// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard alone: Tab and Shift+Tab through the stops that are shown, the explanations text
// included; Return and Enter press the focused button; a button that hides itself while it has the
// focus leaves it to the window, where typed keys reach no control and the arrows still steer.
// Every key goes to the window as the platform sends it, and travels to the focused control from there.
#include "tests/window_fixture.h"
#include "window/choice_panel.h"

#include <QApplication>
#include <QSignalSpy>

using namespace testing_support;

class WindowFocusTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    /// The control that has the focus by its name, "Form1" for the window itself, "" for nothing.
    static QString focusName()
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }

    void focus(const QString& name)
    {
        QWidget* w = name == "Form1" ? static_cast<QWidget*>(form.get()) : form->findChild<QWidget*>(name);
        QVERIFY(w);
        w->setFocus(Qt::OtherFocusReason);
        QCOMPARE(focusName(), name);
    }

    /// Tab, or Shift+Tab as the platform sends it: Backtab with Shift held.
    void tab(bool forward) { Press(*form, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier); }

    /// The focus is on the window, no control has it, and typing reaches nothing.
    void verifyNoControlHasTheFocus()
    {
        QCOMPARE(focusName(), QString("Form1"));
        QVERIFY(form->isActiveWindow());
        const QString score = form->Edit1->text();
        const QString memo = form->Memo1->toPlainText();
        for (Qt::Key k : {Qt::Key_3, Qt::Key_7, Qt::Key_A, Qt::Key_Space, Qt::Key_Backspace})
            QTest::keyClick(form->windowHandle(), k, Qt::NoModifier);
        for (char c : {'2', '9', '9'})
            QTest::keyClick(form->windowHandle(), c);
        QCOMPARE(form->Edit1->text(), score);
        QCOMPARE(form->Memo1->toPlainText(), memo);
    }

private Q_SLOTS:
    void init()
    {
        form = OpenWindow(13);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void theFirstButtonHasTheFocusAtStart() { QCOMPARE(focusName(), QString("Button1")); }

    void tabAndShiftTab_data()
    {
        QTest::addColumn<bool>("explanations");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");
        // Before a game: "Nouvelle partie", the score, "Explications".
        QTest::newRow("Button1") << false << "Button1" << "Edit1" << "Button2";
        QTest::newRow("Edit1") << false << "Edit1" << "Button2" << "Button1";
        QTest::newRow("Button2") << false << "Button2" << "Button1" << "Edit1";
        QTest::newRow("window") << false << "Form1" << "Button1" << "Button2";
        // With the explanations: "Nouvelle partie" disabled, "Explications" hidden; the text, then
        // "Retourner au jeu".
        QTest::newRow("help: Edit1") << true << "Edit1" << "Memo1" << "RadioButton3";
        QTest::newRow("help: Memo1") << true << "Memo1" << "Button3" << "Edit1";
        // Then what to practise: the check box, its numbers (disabled until it is checked), the falls
        // (one stop, entered at either end), and round to the score.
        QTest::newRow("help: Button3") << true << "Button3" << "CheckBox1" << "Memo1";
        QTest::newRow("help: CheckBox1") << true << "CheckBox1" << "RadioButton1" << "Button3";
        QTest::newRow("help: a fall") << true << "RadioButton1" << "Edit1" << "CheckBox1";
        QTest::newRow("help: window") << true << "Form1" << "Edit1" << "RadioButton3";
    }

    void tabAndShiftTab()
    {
        QFETCH(bool, explanations);
        QFETCH(QString, from);
        QFETCH(QString, next);
        QFETCH(QString, previous);
        if (explanations)
            Click(*form, form->Button2);
        const QString text = form->Memo1->toPlainText();
        focus(from);
        tab(true);
        QCOMPARE(focusName(), next);
        focus(from);
        tab(false);
        QCOMPARE(focusName(), previous);
        QCOMPARE(form->Memo1->toPlainText(), text);  // no tab typed into the explanations
    }

    void tabAndSpaceFromTheTextGoBackToTheGame_data()
    {
        QTest::addColumn<bool>("during");
        QTest::newRow("before a game") << false;
        QTest::newRow("during a game") << true;
    }

    void tabAndSpaceFromTheTextGoBackToTheGame()
    {
        // From the explanations' text, Tab then Space press "Retourner au jeu", as they always did: the
        // text goes, a held fall goes on, and nothing of what to practise changes.
        QFETCH(bool, during);
        std::vector<jeu::Choice> kept;
        form->setChoiceKeeper([&kept](const jeu::Choice& c) { kept.push_back(c); });
        if (during)
            Click(*form, form->Button1);
        Click(*form, form->Button2);
        QVERIFY(!form->chrono->isActive());
        focus("Memo1");
        tab(true);
        Press(*form, Qt::Key_Space);
        QVERIFY(form->Memo1->isHidden());
        QVERIFY(form->Choix->isHidden());
        QCOMPARE(form->chrono->isActive(), during);
        QCOMPARE(form->Choix->choice(), jeu::Choice{});
        QVERIFY(kept.empty());
    }

    void duringAGameTabEntersAtTheScore()
    {
        Click(*form, form->Button1);
        tab(true);
        QCOMPARE(focusName(), QString("Edit1"));
        tab(true);
        QCOMPARE(focusName(), QString("Button2"));
        tab(true);
        QCOMPARE(focusName(), QString("Edit1"));
    }

    void returnAndEnterPressTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void returnAndEnterPressTheFocusedButton()
    {
        QFETCH(int, key);
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // "Explications", then "Retourner au jeu", then "Nouvelle partie", each by the key alone.
        focus("Button2");
        Press(*form, Qt::Key(key), modifiers);
        QVERIFY(!form->Memo1->isHidden());
        verifyNoControlHasTheFocus();
        focus("Button3");
        Press(*form, Qt::Key(key), modifiers);
        QVERIFY(form->Memo1->isHidden());
        verifyNoControlHasTheFocus();
        focus("Button1");
        Press(*form, Qt::Key(key), modifiers);
        QVERIFY(form->chrono->isActive());
        verifyNoControlHasTheFocus();
        // Nothing has the focus now: the key presses nothing more.
        Press(*form, Qt::Key(key), modifiers);
        QVERIFY(form->Memo1->isHidden());
    }

    void aHeldReturnPressesOnce()
    {
        int clicks = 0;
        connect(form->Button2, &QPushButton::clicked, this, [&] { ++clicks; });
        focus("Button2");
        QTest::simulateEvent(form->windowHandle(), true, Qt::Key_Return, Qt::NoModifier, QString(), false);
        for (int i = 0; i < 3; ++i)
            QTest::simulateEvent(form->windowHandle(), true, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(form->windowHandle(), false, Qt::Key_Return, Qt::NoModifier, QString(), false);
        QCOMPARE(clicks, 1);
    }

    void returnInTheScoreFieldPressesNothing()
    {
        focus("Edit1");
        Press(*form, Qt::Key_Return);
        QVERIFY(form->calcul->isHidden());
        QVERIFY(form->Memo1->isHidden());
        QCOMPARE(focusName(), QString("Edit1"));
    }

    void afterNouvellePartieByClickNoControlHasTheFocusAndTheArrowsSteer()
    {
        Click(*form, form->Button1);
        verifyNoControlHasTheFocus();
        Press(*form, Qt::Key_Left);
        QCOMPARE(form->calcul->x(), 224);
        QCOMPARE(focusName(), QString("Form1"));
    }

    void aClickThatActivatesTheWindowLeavesTheFocusToTheWindow()
    {
        // Another window is active; the click on "Nouvelle partie" reaches the game's window before its
        // activation does, as with a window manager that activates on click.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!form->isActiveWindow());
        Click(*form, form->Button1);
        QVERIFY(form->Button1->isHidden());
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        verifyNoControlHasTheFocus();
    }

    void afterRetournerAuJeuNoControlHasTheFocus()
    {
        Click(*form, form->Button1);
        Click(*form, form->Button2);
        QVERIFY(!form->chrono->isActive());
        Click(*form, form->Button3);
        QVERIFY(form->chrono->isActive());
        verifyNoControlHasTheFocus();
    }

    void keysRightBehindAButtonThatHidItselfGoToTheWindow()
    {
        // The window takes the focus from a button that hid itself once the handler is over; keys that
        // were already waiting come before that, and must not reach the hidden button. They are handed
        // to the window one after the other, as the platform hands keys already queued, with nothing
        // else run between them.
        auto deliver = [this](Qt::Key key, const QString& text) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier, text);
                QCoreApplication::sendEvent(form->windowHandle(), &event);
            }
        };
        QSignalSpy pressed(form->Button1, &QPushButton::clicked);
        focus("Button1");
        deliver(Qt::Key_Return, "\r");
        QVERIFY(form->Button1->isHidden());
        const QString brick = form->calcul->text();
        deliver(Qt::Key_Space, " ");
        deliver(Qt::Key_Return, "\r");
        HandlerEnds();
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(form->calcul->text(), brick);  // no second game
        verifyNoControlHasTheFocus();
    }

    void theFocusStaysOnTheWindowThroughALoss()
    {
        Click(*form, form->Button1);
        for (int k = 1; k <= 10; ++k)
            MissByKeys(*form);
        QVERIFY(!form->Button1->isHidden());
        verifyNoControlHasTheFocus();
        tab(true);
        QCOMPARE(focusName(), QString("Button1"));
    }
};

QTEST_MAIN(WindowFocusTest)
#include "window_focus_test.moc"
