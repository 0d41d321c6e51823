// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing what to practise on the explanations: which squares and how the brick falls, by keyboard
// alone or the mouse, each control named for a screen reader; a choice holds from the next game, not
// the one in play, and is handed on to be kept; the explanations still hold the fall and give it back.
#include "tests/window_fixture.h"
#include "window/layout.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>

#include <set>

using namespace testing_support;

class WindowChoiceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    std::vector<jeu::Choice> kept;  ///< each choice handed on to be kept, in order

    /// The control that has the focus, by its name.
    static QString focusName()
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }

    /// Tab until the control `name` has the focus; fails after a lap of stops.
    void tabTo(const QString& name)
    {
        for (int i = 0; i < 20 && focusName() != name; ++i)
            Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), name);
    }

    /// The numbers on the board now.
    static std::set<int> board()
    {
        std::set<int> numbers;
        for (int i = 1; i <= jeu::kColumns; ++i)
            numbers.insert(jeu::Slots[i].Number);
        return numbers;
    }

private Q_SLOTS:
    void init()
    {
        kept.clear();
        form = OpenWindow(17);
        QVERIFY(form);
        form->setChoiceKeeper([this](const jeu::Choice& c) { kept.push_back(c); });
    }
    void cleanup() { form.reset(); }

    void theControlsShowWithTheExplanationsAlone()
    {
        for (const char* name : layout::kChoiceControls)
            QVERIFY2(form->findChild<QWidget*>(name)->isHidden(), name);
        Click(*form, form->Button2);
        for (const char* name : layout::kChoiceControls) {
            auto* w = form->findChild<QWidget*>(name);
            QVERIFY2(w->isVisible(), name);
            // On the explanations, below their text and clear of "Retourner au jeu".
            QVERIFY(form->Memo1->geometry().contains(w->geometry()));
            QVERIFY(!w->geometry().intersects(form->Button3->geometry()));
        }
        QVERIFY(!form->SpinEdit1->isEnabled());  // nothing chosen: the game's own squares
        QVERIFY(form->RadioButton1->isChecked());
        Click(*form, form->Button3);
        for (const char* name : layout::kChoiceControls)
            QVERIFY2(form->findChild<QWidget*>(name)->isHidden(), name);
    }

    void eachControlHasAFrenchName_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("squares") << "CheckBox1" << "Choisir les carrés";
        QTest::newRow("first") << "SpinEdit1" << "Premier nombre";
        QTest::newRow("last") << "SpinEdit2" << "Dernier nombre";
        QTest::newRow("ramp") << "RadioButton1" << "Chute qui accélère";
        QTest::newRow("steady") << "RadioButton2" << "Chute régulière";
        QTest::newRow("key") << "RadioButton3" << "Chute à la flèche bas";
    }

    void eachControlHasAFrenchName()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        auto* w = form->findChild<QWidget*>(control);
        QVERIFY(w);
        QCOMPARE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), name);
    }

    void everyChoiceIsReachedAndChangedByTheKeyboardAlone()
    {
        // "Explications" by Tab and Return; then Tab through the explanations to each control.
        tabTo("Button2");
        Press(*form, Qt::Key_Return);
        QVERIFY(form->Memo1->isVisible());
        tabTo("CheckBox1");
        Press(*form, Qt::Key_Space);
        QVERIFY(form->CheckBox1->isChecked());
        QCOMPARE(jeu::Chosen.squares, (jeu::Squares{2, 12}));
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("SpinEdit1"));
        for (int i = 0; i < 9; ++i)
            Press(*form, Qt::Key_Up);
        QCOMPARE(form->SpinEdit1->value(), 11);
        QCOMPARE(form->SpinEdit2->value(), 15);  // pushed up: five numbers at least
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("SpinEdit2"));
        for (int i = 0; i < 5; ++i)
            Press(*form, Qt::Key_Up);
        QCOMPARE(jeu::Chosen.squares, (jeu::Squares{11, 20}));
        // The falls are one stop, their arrows go from one to the next.
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("RadioButton1"));
        Press(*form, Qt::Key_Right);
        QCOMPARE(focusName(), QString("RadioButton2"));
        QVERIFY(form->RadioButton2->isChecked());
        QCOMPARE(jeu::Chosen.fall, jeu::Fall::Steady);
        Press(*form, Qt::Key_Right);
        QVERIFY(form->RadioButton3->isChecked());
        QCOMPARE(jeu::Chosen.fall, jeu::Fall::Key);
        // Then "Retourner au jeu", and back in the game with it.
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("Button3"));
        Press(*form, Qt::Key_Return);
        QVERIFY(form->Memo1->isHidden());
        const jeu::Choice wanted{.squares = {11, 20}, .fall = jeu::Fall::Key};
        QCOMPARE(form->choice(), wanted);
        QVERIFY(!kept.empty());
        QCOMPARE(kept.back(), wanted);
        // Handed on once a change: no choice twice in a row.
        for (std::size_t i = 1; i < kept.size(); ++i)
            QVERIFY(!(kept[i] == kept[i - 1]));
        // Unchecked again: the game's own squares, the numbers kept for next time.
        Click(*form, form->Button2);
        form->CheckBox1->click();
        QCOMPARE(jeu::Chosen.squares, jeu::Squares{});
        QVERIFY(!form->SpinEdit1->isEnabled());
        QCOMPARE(form->SpinEdit1->value(), 11);
    }

    void aRangeAlwaysHoldsFiveNumbers()
    {
        Click(*form, form->Button2);
        form->CheckBox1->click();
        form->SpinEdit2->setValue(6);
        QCOMPARE(form->SpinEdit1->value(), 2);
        form->SpinEdit1->setValue(251);
        QCOMPARE(form->SpinEdit2->value(), 255);
        form->SpinEdit2->setValue(100);
        QCOMPARE(form->SpinEdit1->value(), 96);
        QCOMPARE(form->SpinEdit1->maximum(), 251);
        QCOMPARE(form->SpinEdit2->minimum(), 6);
        QVERIFY(jeu::Playable(jeu::Chosen.squares.first, jeu::Chosen.squares.last));
    }

    void aChoiceHoldsFromTheNextGameNotTheOneInPlay()
    {
        Click(*form, form->Button1);
        Click(*form, form->Button2);
        form->CheckBox1->click();
        form->SpinEdit1->setValue(30);
        form->SpinEdit2->setValue(40);
        form->RadioButton3->click();
        Click(*form, form->Button3);
        // The game in play goes on as it was: its numbers, its fall.
        QVERIFY(form->chrono->isActive());
        for (int i = 0; i < 3; ++i) {
            HitByKeys(*form);
            QVERIFY(*board().rbegin() <= 10);
        }
        while (jeu::Misses < jeu::kLosingMiss)
            MissByKeys(*form);
        Click(*form, form->Button1);
        for (int n : board())
            QVERIFY2(n >= 30 && n <= 40, qPrintable(QString::number(n)));
        // By the key alone: no timer, the brick waits at the top, a Down is a step.
        QVERIFY(!form->chrono->isActive());
        const int top = form->brickTop();
        Tick(*form);  // were a tick to come
        Press(*form, Qt::Key_Down);
        QCOMPARE(form->brickTop(), top + 2 * jeu::kStepHeight);
        // The explanations give back no fall that was not there.
        Click(*form, form->Button2);
        Click(*form, form->Button3);
        QVERIFY(!form->chrono->isActive());
    }

    void theExplanationsStillHoldTheFallAndGiveItBack()
    {
        Click(*form, form->Button1);
        Click(*form, form->Button2);
        QVERIFY(!form->chrono->isActive());
        form->RadioButton2->click();  // chosen while held: the game in play falls as it did
        Click(*form, form->Button3);
        QVERIFY(form->chrono->isActive());
        QCOMPARE(form->chrono->interval(), 1000);
    }

    void aChoiceNotKeptStillHoldsForTheRun()
    {
        // The keeper cannot write (a read-only home): the choice is the next game's all the same.
        form->setChoiceKeeper([](const jeu::Choice&) {});
        Click(*form, form->Button2);
        form->CheckBox1->click();
        form->SpinEdit1->setValue(50);
        Click(*form, form->Button3);
        Click(*form, form->Button1);
        for (int n : board())
            QVERIFY(n >= 50 && n <= 54);
    }

    void aChoiceGivenAtTheStartShowsAndHolds()
    {
        form->setChoice({.squares = {11, 20}, .fall = jeu::Fall::Steady});
        QVERIFY(kept.empty());  // shown, not kept again
        QVERIFY(form->CheckBox1->isChecked());
        QCOMPARE(form->SpinEdit1->value(), 11);
        QCOMPARE(form->SpinEdit2->value(), 20);
        QVERIFY(form->RadioButton2->isChecked());
        Click(*form, form->Button1);
        for (int n : board())
            QVERIFY(n >= 11 && n <= 20);
        // One that cannot be played shows and plays as the game's own.
        form->setChoice({.squares = {20, 11}});
        QVERIFY(!form->CheckBox1->isChecked());
        QCOMPARE(jeu::Chosen, jeu::Choice{});
    }
};

QTEST_MAIN(WindowChoiceTest)
#include "window_choice_test.moc"
