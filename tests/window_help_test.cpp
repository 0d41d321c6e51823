// SPDX-License-Identifier: GPL-3.0-or-later
// The explanations: laid over the play area, they hold the fall until the player goes back to the game.
#include "tests/window_fixture.h"
#include "window/trace.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

using namespace testing_support;

/// Keeps the intervals the fall timer was started with.
struct StartsSeen : trace::FallListener {
    QList<int> intervals; ///< one per start, in order
    void chronoStarted(int intervalMs) override { intervals << intervalMs; }
    void chronoTicked() override {}
};

class WindowHelpTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    void verifyShown(bool shown)
    {
        QCOMPARE(form->Memo1->isHidden(), !shown);
        QCOMPARE(form->Button2->isHidden(), shown);
        QCOMPARE(form->Button3->isHidden(), !shown);
        QCOMPARE(form->Button1->isEnabled(), !shown);
    }

private Q_SLOTS:
    void init()
    {
        form = OpenWindow(11);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void theExplanationsReadTheSameEachTimeTheyOpen()
    {
        // Their words, as they first open, are the layout's (window_layout_test); a second opening keeps them.
        Click(*form, form->Button2);
        const QString first = form->Memo1->toPlainText();
        QVERIFY(first.startsWith("Cliquez sur Nouvelle partie pour commencer."));
        Click(*form, form->Button3);
        Click(*form, form->Button2);
        verifyShown(true);
        QCOMPARE(form->Memo1->toPlainText(), first);
    }

    void duringAGameTheBrickHoldsThenFallsOnFromTheSameTop()
    {
        Click(*form, form->Button1);
        Press(*form, Qt::Key_Down);
        Press(*form, Qt::Key_Down);
        QCOMPARE(form->calcul->y(), 112);

        Click(*form, form->Button2);
        verifyShown(true);
        QVERIFY(form->Button1->isHidden());  // still hidden during a game, only disabled
        QVERIFY(!form->chrono->isActive());
        QVERIFY(form->ResumeAfterHelp);
        // The picture: the explanations cover the play area, "Retourner au jeu" lies on them.
        const QImage img = Picture(*form);
        QCOMPARE(img.pixelColor(100, 300), QColor(255, 255, 255));
        QVERIFY(img.pixelColor(form->Button3->geometry().center()) != QColor(255, 255, 255) ||
                img.pixelColor(form->Button3->geometry().topLeft() + QPoint(3, 3)) != QColor(255, 255, 255));

        QTest::qWait(50);
        QCOMPARE(form->calcul->y(), 112);
        StartsSeen starts;
        form->setFallListener(&starts);
        Click(*form, form->Button3);
        form->setFallListener(nullptr);
        verifyShown(false);
        QVERIFY(form->chrono->isActive());
        // Started anew, so a full interval before the next step.
        QCOMPARE(starts.intervals, QList<int>{1000});
        QCOMPARE(form->calcul->y(), 112);
        form->chrono->setInterval(20);
        QTRY_COMPARE(form->calcul->y(), 144);
    }

    void beforeTheFirstGameAndAfterALossNoTimerStarts()
    {
        Click(*form, form->Button2);
        verifyShown(true);
        QVERIFY(!form->Button1->isHidden());
        Click(*form, form->Button1);  // disabled: nothing starts
        QVERIFY(form->calcul->isHidden());
        Click(*form, form->Button3);
        verifyShown(false);
        QVERIFY(!form->chrono->isActive());

        // A game in which the explanations were opened and closed, then lost.
        Click(*form, form->Button1);
        Click(*form, form->Button2);
        Click(*form, form->Button3);
        for (int k = 1; k <= 10; ++k)
            MissByKeys(*form);
        QVERIFY(!form->chrono->isActive());
        Click(*form, form->Button2);
        Click(*form, form->Button1);  // disabled: "Perdu !" stays
        QVERIFY(!form->Label2->isHidden());
        Click(*form, form->Button3);
        QVERIFY(!form->chrono->isActive());
        QVERIFY(!form->alerte->isActive());
    }

    void aDropLandingBehindThemLeavesTheNewFallOnItsOwnSchedule()
    {
        Click(*form, form->Button1);
        Click(*form, form->Button2);
        QVERIFY(!form->chrono->isActive());
        HitByKeys(*form);  // steered and dropped behind the text
        QCOMPARE(form->Edit1->text(), QString("1"));
        QVERIFY(form->chrono->isActive());  // the next brick's launch started it
        QTest::qWait(150);
        const int remaining = form->chrono->remainingTime();
        Click(*form, form->Button3);
        QVERIFY(form->chrono->isActive());
        QVERIFY(form->chrono->remainingTime() <= remaining);
    }

    void aGameLostBehindThemStaysStoppedWhenTheyClose()
    {
        Click(*form, form->Button1);
        Click(*form, form->Button2);
        for (int k = 1; k <= 10; ++k)
            MissByKeys(*form);
        QVERIFY(!form->Label2->isHidden());
        Click(*form, form->Button3);
        QVERIFY(!form->chrono->isActive());
        QCOMPARE(jeu::Misses, 10);
    }

    void theWarningKeepsBlinkingBelowThem()
    {
        Click(*form, form->Button1);
        for (int k = 1; k <= 9; ++k)
            MissByKeys(*form);
        Click(*form, form->Button2);
        QVERIFY(form->alerte->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!form->Label3->isHidden(), 10000);
        QVERIFY(!form->Memo1->geometry().intersects(form->Label3->geometry()));
    }
};

QTEST_MAIN(WindowHelpTest)
#include "window_help_test.moc"
