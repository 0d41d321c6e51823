// SPDX-License-Identifier: GPL-3.0-or-later
// A game played in the window as a player plays it: clicks, arrow keys and the timers' ticks.
#include "tests/window_fixture.h"
#include "window/controls.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTimer>

using namespace testing_support;

// Drives a TForm1 through the fixture's input helpers, then compares its widgets, timers and
// painted pixels with the rules' state in the jeu namespace. Qt Test runs init before each test
// and cleanup after it, so no form is carried from one test to the next. jeu::Misses and
// jeu::TargetSlot live outside the form and change as the game goes on, so a check of them belongs
// right after the input it concerns. Timer behaviour is tested either by waiting in the event loop
// or by calling the handler directly.
class WindowPlayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    QColor playAreaFill() const { return form->Shape1->fill(); }

    /// The five panels' captions, left to right.
    QStringList panelCaptions() const
    {
        QStringList out;
        // The order matters: index i holds the caption of slot i + 1, which is why callers look up
        // TargetSlot - 1.
        for (BevelPanel* p : {form->Panel2, form->Panel3, form->Panel4, form->Panel5, form->Panel6})
            out << p->text();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        form = OpenWindow(7);
        // A failure here makes Qt Test skip the test function, so no test dereferences a null
        // form.
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void nouvellePartieStartsAGame()
    {
        Click(*form, form->Button1);
        QVERIFY(!form->calcul->isHidden());
        QCOMPARE(form->calcul->pos(), QPoint(280, 48));
        QVERIFY(form->Button1->isHidden());
        QVERIFY(form->chrono->isActive());
        QCOMPARE(form->chrono->interval(), 1000);
        QCOMPARE(form->Edit1->text(), QString());
        const QStringList captions = panelCaptions();
        // A set drops duplicates, so a size of 5 means that no two panels show the same square.
        QCOMPARE(QSet<QString>(captions.begin(), captions.end()).size(), 5);
        const QSet<QString> squares{"4", "9", "16", "25", "36", "49", "64", "81", "100"};
        for (const QString& c : captions)
            QVERIFY2(squares.contains(c), qPrintable(c));
        // The brick's formula is the number whose square its target panel shows.
        const QString formula = form->calcul->text();
        QVERIFY(formula.endsWith(QChar(0x00B2)));
        // Dropping the superscript leaves the number: "7²" gives 7, and the target panel must then
        // read "49".
        const int n = formula.chopped(1).toInt();
        QCOMPARE(captions.at(jeu::TargetSlot - 1), QString::number(n * n));
    }

    void aHitScoresAndBringsTheNextBrick()
    {
        Click(*form, form->Button1);
        HitByKeys(*form);
        QCOMPARE(form->Edit1->text(), QString("1"));
        QCOMPARE(form->calcul->pos(), QPoint(280, 48));
        QVERIFY(form->chrono->isActive());
        QCOMPARE(playAreaFill(), QColor(255, 255, 255));
    }

    void tenMissesLoseAndANewGameStartsAfresh()
    {
        Click(*form, form->Button1);
        HitByKeys(*form);
        // These eight misses follow one hit, so the score must still read 1 when the game is lost.
        for (int k = 1; k <= 8; ++k)
            MissByKeys(*form);
        QCOMPARE(playAreaFill(), QColor(112, 112, 112));
        QVERIFY(!form->alerte->isActive());

        MissByKeys(*form);
        QCOMPARE(playAreaFill(), QColor(96, 96, 96));
        QVERIFY(form->alerte->isActive());
        // The warning blinks on the warning timer's own ticks.
        QVERIFY(form->Label3->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!form->Label3->isHidden(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form->Label3->isHidden(), 10000);
        // Leaves the warning showing, so the check after the tenth miss can tell that the loss
        // hides it.
        form->alerteTimer();
        QVERIFY(!form->Label3->isHidden());

        MissByKeys(*form);
        QCOMPARE(jeu::Misses, 10);
        QCOMPARE(playAreaFill(), QColor(80, 80, 80));
        QVERIFY(!form->Label2->isHidden());
        QVERIFY(!form->Button1->isHidden());
        QVERIFY(form->Label3->isHidden());
        QVERIFY(!form->alerte->isActive());
        QVERIFY(!form->chrono->isActive());
        QCOMPARE(form->Edit1->text(), QString("1"));

        // Lost: Down does nothing, the arrows only move the landed brick.
        const QPoint landed = form->calcul->pos();
        const QStringList board = panelCaptions();
        Press(*form, Qt::Key_Down);
        QCOMPARE(form->calcul->pos(), landed);
        // Column one starts at x = 168 and has nothing to its left, so a brick there goes right,
        // to 224; from elsewhere it goes left. Either way it moves one 56-pixel column.
        Press(*form, landed.x() > 168 ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(form->calcul->y(), landed.y());
        QCOMPARE(std::abs(form->calcul->x() - landed.x()), 56);
        QCOMPARE(panelCaptions(), board);
        QVERIFY(!form->chrono->isActive());

        Click(*form, form->Button1);
        QCOMPARE(playAreaFill(), QColor(255, 255, 255));
        QCOMPARE(form->Edit1->text(), QString());
        QVERIFY(form->Label2->isHidden());
        QVERIFY(form->Button1->isHidden());
        QCOMPARE(form->chrono->interval(), 1000);
        QVERIFY(form->chrono->isActive());
        QCOMPARE(form->calcul->pos(), QPoint(280, 48));
        QCOMPARE(jeu::Misses, 0);
    }

    void theLossIsDrawnInTheDarkestGreyWithPerdu()
    {
        Click(*form, form->Button1);
        for (int k = 1; k <= 10; ++k)
            MissByKeys(*form);
        const QImage img = Picture(*form);
        // This point lies inside the rectangle scanned below and the next one outside it, so the
        // ground around the text must be as grey as the rest.
        QCOMPARE(img.pixelColor(204, 188), QColor(80, 80, 80));
        QCOMPARE(img.pixelColor(180, 100), QColor(80, 80, 80));
        int red = 0;
        for (int y = 184; y < 279; ++y)
            for (int x = 200; x < 414; ++x)
                red += img.pixelColor(x, y) == QColor(255, 0, 0);
        QVERIFY2(red > 500, "\"Perdu !\" is written in red");
    }

    void theFallTimerDrivesTheBrick()
    {
        Click(*form, form->Button1);
        // Shortens the one-second tick so that real timeouts bring the brick down 64 pixels, from
        // 48 to 112, without a long wait.
        form->chrono->setInterval(20);
        form->chrono->start();
        QTRY_COMPARE_WITH_TIMEOUT(form->calcul->y(), 112, 10000);
    }

    void startingARunningFallTimerLeavesItOnItsSchedule()
    {
        Click(*form, form->Button1);
        QTest::qWait(300);
        const int before = form->chrono->remainingTime();
        // About 700 of the 1000 ms should be left after the wait; 20 ms are allowed for timer
        // slack.
        QVERIFY(before <= 720);
        form->startChrono();
        QVERIFY(form->chrono->isActive());
        // A restarted timer would have about 1000 ms left again, more than the value read before
        // the call.
        QVERIFY(form->chrono->remainingTime() <= before);
    }

    void steeringBeforeTheFirstGameMovesTheHiddenBrickOnly()
    {
        Press(*form, Qt::Key_Left);
        Press(*form, Qt::Key_Down);
        // Left took effect, 280 - 56 = 224, while Down did not: y is still 48.
        QCOMPARE(form->calcul->pos(), QPoint(224, 48));
        QVERIFY(form->calcul->isHidden());
        QVERIFY(!form->chrono->isActive());
        QCOMPARE(panelCaptions(), QStringList({"", "", "", "", ""}));
    }
};

// Supplies main() with a QApplication; the moc include after it is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(WindowPlayTest)
#include "window_play_test.moc"
