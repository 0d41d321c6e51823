// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing what to practise on the explanations: which squares and how the brick falls, by keyboard
// alone or the mouse, each control named for a screen reader; a choice holds from the next game, not
// the one in play, and is handed on to be kept; the explanations still hold the fall and give it back.
#include "tests/window_fixture.h"
#include "window/choice_panel.h"
#include "window/layout.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>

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

    /// The choice's control called `name`.
    template <typename T = QWidget>
    T* control(const char* name) const
    {
        auto* w = form->Choix->findChild<T*>(QString::fromUtf8(name));
        Q_ASSERT(w);
        return w;
    }
    QCheckBox* squares() const { return control<QCheckBox>("CheckBox1"); }
    QSpinBox* first() const { return control<QSpinBox>("SpinEdit1"); }
    QSpinBox* last() const { return control<QSpinBox>("SpinEdit2"); }
    QRadioButton* fall(int k) const { return control<QRadioButton>(k == 1 ? "RadioButton1" : k == 2 ? "RadioButton2" : "RadioButton3"); }
    /// What the next game would practise.
    jeu::Choice next() const { return form->Choix->choice(); }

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
        QVERIFY(form->Choix->isHidden());
        Click(*form, form->Button2);
        const QRect choice = form->Choix->geometry();
        for (const layout::Control& c : layout::kChoiceControls) {
            auto* w = control(c.name);
            QVERIFY2(w->isVisible(), c.name);
            // On the explanations, clear of "Retourner au jeu", where the layout places it.
            const QRect inWindow(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            QCOMPARE(inWindow, layout::Place(c.name));
            QVERIFY(form->Memo1->geometry().contains(inWindow));
            QVERIFY(!inWindow.intersects(form->Button3->geometry()));
        }
        // One group, between the end of the text and "Retourner au jeu": the text's last line ends
        // above it, and nothing of it lies beside the button.
        QVERIFY(choice.bottom() < form->Button3->geometry().top());
        auto* memo = form->Memo1;
        const QTextBlock lastLine = memo->document()->lastBlock();
        QVERIFY(lastLine.isValid() && !lastLine.text().isEmpty());
        QTest::qWait(0);
        QTextCursor end(memo->document());
        end.movePosition(QTextCursor::End);
        const int textEnd = memo->viewport()->mapTo(form.get(), memo->cursorRect(end).bottomLeft()).y();
        QVERIFY2(textEnd <= choice.top(), qPrintable(QStringLiteral("the text ends at %1, the choice begins at %2")
                                                         .arg(textEnd).arg(choice.top())));
        QVERIFY(!first()->isEnabled());  // nothing chosen: the game's own squares
        QVERIFY(fall(1)->isChecked());
        Click(*form, form->Button3);
        QVERIFY(form->Choix->isHidden());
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
        QVERIFY(squares()->isChecked());
        QCOMPARE(next().squares, (jeu::Squares{2, 12}));
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("SpinEdit1"));
        for (int i = 0; i < 9; ++i)
            Press(*form, Qt::Key_Up);
        QCOMPARE(first()->value(), 11);
        QCOMPARE(last()->value(), 15);  // pushed up: five numbers at least
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("SpinEdit2"));
        for (int i = 0; i < 5; ++i)
            Press(*form, Qt::Key_Up);
        QCOMPARE(next().squares, (jeu::Squares{11, 20}));
        // The falls are one stop, their arrows go from one to the next.
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("RadioButton1"));
        Press(*form, Qt::Key_Right);
        QCOMPARE(focusName(), QString("RadioButton2"));
        QVERIFY(fall(2)->isChecked());
        QCOMPARE(next().fall, jeu::Fall::Steady);
        Press(*form, Qt::Key_Right);
        QVERIFY(fall(3)->isChecked());
        QCOMPARE(next().fall, jeu::Fall::Key);
        // The last stop: Tab goes round to the score, the text, then "Retourner au jeu", which goes
        // back in the game.
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("Edit1"));
        tabTo("Button3");
        Press(*form, Qt::Key_Return);
        QVERIFY(form->Memo1->isHidden());
        const jeu::Choice wanted{.squares = {11, 20}, .fall = jeu::Fall::Key};
        QCOMPARE(next(), wanted);
        QVERIFY(!kept.empty());
        QCOMPARE(kept.back(), wanted);
        // Handed on once a change: no choice twice in a row.
        for (std::size_t i = 1; i < kept.size(); ++i)
            QVERIFY(!(kept[i] == kept[i - 1]));
        // Unchecked again: the game's own squares, the numbers kept for next time.
        Click(*form, form->Button2);
        squares()->click();
        QCOMPARE(next().squares, jeu::Squares{});
        QVERIFY(!first()->isEnabled());
        QCOMPARE(first()->value(), 11);
    }

    void aRangeAlwaysHoldsFiveNumbers()
    {
        Click(*form, form->Button2);
        squares()->click();
        last()->setValue(6);
        QCOMPARE(first()->value(), 2);
        first()->setValue(251);
        QCOMPARE(last()->value(), 255);
        last()->setValue(100);
        QCOMPARE(first()->value(), 96);
        QCOMPARE(first()->maximum(), 251);
        QCOMPARE(last()->minimum(), 6);
        QVERIFY(jeu::Playable(next().squares.first, next().squares.last));
    }

    void aChoiceHoldsFromTheNextGameNotTheOneInPlay()
    {
        Click(*form, form->Button1);
        Click(*form, form->Button2);
        squares()->click();
        first()->setValue(30);
        last()->setValue(40);
        fall(3)->click();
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
        fall(2)->click();  // chosen while held: the game in play falls as it did
        Click(*form, form->Button3);
        QVERIFY(form->chrono->isActive());
        QCOMPARE(form->chrono->interval(), 1000);
    }

    void aChoiceNotKeptStillHoldsForTheRun()
    {
        // The keeper cannot write (a read-only home): the choice is the next game's all the same.
        form->setChoiceKeeper([](const jeu::Choice&) {});
        Click(*form, form->Button2);
        squares()->click();
        first()->setValue(50);
        Click(*form, form->Button3);
        Click(*form, form->Button1);
        for (int n : board())
            QVERIFY(n >= 50 && n <= 54);
    }

    void aChoiceGivenAtTheStartShowsAndHolds()
    {
        form->Choix->setChoice({.squares = {11, 20}, .fall = jeu::Fall::Steady});
        QVERIFY(kept.empty());  // shown, not kept again
        QVERIFY(squares()->isChecked());
        QCOMPARE(first()->value(), 11);
        QCOMPARE(last()->value(), 20);
        QVERIFY(fall(2)->isChecked());
        Click(*form, form->Button1);
        for (int n : board())
            QVERIFY(n >= 11 && n <= 20);
        // One that cannot be played shows and plays as the game's own.
        form->Choix->setChoice({.squares = {20, 11}});
        QVERIFY(!squares()->isChecked());
        QCOMPARE(next(), jeu::Choice{});
    }
};

QTEST_MAIN(WindowChoiceTest)
#include "window_choice_test.moc"
