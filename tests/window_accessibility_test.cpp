// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the window's accessible tree: a frame, a French name for every control,
// the brick and the panels as read-only text with their formula and squares, and one sentence per
// event in a notification inside a status bar, shown afresh for each sentence. (Whether a real screen
// reader says those sentences is the screen_reader test's business; this one is exact and fast.)
#include "tests/window_fixture.h"

#include <QAccessible>

#include <map>

using namespace testing_support;

namespace {

QAccessibleInterface* accessible(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

/// The first child of `parent` in the accessible tree with this role, or nullptr.
QAccessibleInterface* childWithRole(QAccessibleInterface* parent, QAccessible::Role role)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (QAccessibleInterface* c = parent->child(i); c && c->role() == role)
            return c;
    return nullptr;
}

} // namespace

class WindowAccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    QAccessibleInterface* notice = nullptr;      ///< the notification the sentences are said through
    std::unique_ptr<SentenceCounter> sentences;  ///< how many sentences were said

    static QString spokenName(QObject* o) { return accessible(o)->text(QAccessible::Name); }

    /// The sentence as a client reads it: the text of the label inside the notification.
    QString sentence() const
    {
        QAccessibleInterface* line = childWithRole(notice, QAccessible::StaticText);
        return line ? line->text(QAccessible::Name) : QString();
    }

    /// "7 au carré, 49" for the brick in play, over the middle panel.
    static QString newBrick()
    {
        return QString("%1 au carré, %2").arg(jeu::Slots[jeu::TargetSlot].Number).arg(jeu::Slots[3].Square);
    }

private Q_SLOTS:
    void init()
    {
        screen_reader::AssumeListening(true);  // as when a screen reader listens
        form = OpenWindow(5);
        QVERIFY(form);
        QAccessibleInterface* status = childWithRole(accessible(form.get()), QAccessible::StatusBar);
        QVERIFY(status);
        notice = childWithRole(status, QAccessible::Notification);
        QVERIFY(notice);
        sentences = std::make_unique<SentenceCounter>(*form);
    }
    void cleanup()
    {
        sentences.reset();
        form.reset();
        screen_reader::AssumeListening(false);
    }

    void everyControlHasAFrenchName_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("play area") << "Shape1" << "Aire de jeu";
        QTest::newRow("score label") << "Label1" << "Score :";
        QTest::newRow("loss") << "Label2" << "Perdu !";
        QTest::newRow("warning") << "Label3" << "Vous n'avez plus le droit à l'erreur !";
        QTest::newRow("brick") << "calcul" << "Brique";
        QTest::newRow("slot 1") << "Panel2" << "Case 1";
        QTest::newRow("slot 5") << "Panel6" << "Case 5";
        QTest::newRow("new game") << "Button1" << "Nouvelle partie";
        QTest::newRow("score") << "Edit1" << "Score";
        QTest::newRow("explanations button") << "Button2" << "Explications";
        QTest::newRow("explanations") << "Memo1" << "Explications du jeu";
        QTest::newRow("back") << "Button3" << "Retourner au jeu";
        QTest::newRow("review") << "Label4" << "À revoir";
        QTest::newRow("round won") << "Label5" << "Bravo !";
        QTest::newRow("practice") << "Button4" << "Revoir ces carrés";
    }

    void everyControlHasAFrenchName()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QCOMPARE(spokenName(form->findChild<QWidget*>(control)), name);
    }

    void theWindowIsAFrameAndThePanelsReadOnlyText()
    {
        QCOMPARE(accessible(form.get())->role(), QAccessible::Window);  // a frame on AT-SPI
        QCOMPARE(accessible(form.get())->text(QAccessible::Name), QString("TILEROOTS"));
        for (QWidget* panel : {static_cast<QWidget*>(form->calcul), static_cast<QWidget*>(form->Panel4)}) {
            QCOMPARE(accessible(panel)->role(), QAccessible::StaticText);
            QVERIFY(accessible(panel)->state().readOnly);
            QVERIFY(!accessible(panel)->state().focusable);
        }
        // The spoken line takes no room: nobody sees it or clicks it.
        QCOMPARE(static_cast<QWidget*>(notice->object())->parentWidget()->size(), QSize(0, 0));
    }

    void theBrickAndThePanelsAreReadWithTheirFormulaAndSquares()
    {
        Click(*form, form->Button1);
        const int n = jeu::Slots[jeu::TargetSlot].Number;
        QCOMPARE(spokenName(form->calcul), QString("Brique : %1 au carré").arg(n));
        const BevelPanel* panels[] = {form->Panel2, form->Panel3, form->Panel4, form->Panel5, form->Panel6};
        for (int i = 1; i <= 5; ++i) {
            const int square = jeu::Slots[i].Square;
            QCOMPARE(spokenName(const_cast<BevelPanel*>(panels[i - 1])), QString("Case %1 : %2").arg(i).arg(square));
        }
        // The next brick is read anew.
        HitByKeys(*form);
        QCOMPARE(spokenName(form->calcul),
                 QString("Brique : %1 au carré").arg(jeu::Slots[jeu::TargetSlot].Number));
    }

    void eachBrickIsSaidWithTheSquareUnderIt()
    {
        QCOMPARE(sentences->said, 0);
        Click(*form, form->Button1);
        QCOMPARE(sentences->said, 1);
        QCOMPARE(sentence(), newBrick());
    }

    void eachStepSideways_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("said");
        QTest::newRow("left") << QList<int>{Qt::Key_Left} << 2 << 1;
        QTest::newRow("right, right") << QList<int>{Qt::Key_Right, Qt::Key_Right} << 5 << 2;
        QTest::newRow("against the left edge") << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left} << 1 << 2;
        QTest::newRow("up and other keys") << QList<int>{Qt::Key_Up, Qt::Key_A, Qt::Key_Space} << 3 << 0;
        QTest::newRow("a drop that does not land") << QList<int>{Qt::Key_Down} << 3 << 0;
    }

    void eachStepSideways()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, column);
        QFETCH(int, said);
        Click(*form, form->Button1);
        const QString first = sentence();
        sentences->said = 0;
        for (int key : keys)
            Press(*form, Qt::Key(key));
        QCOMPARE(sentences->said, said);
        QCOMPARE(sentence(), said ? QString::number(jeu::Slots[column].Square) : first);
    }

    void aHitIsSaidWithTheScoreThenTheNextBrick()
    {
        Click(*form, form->Button1);
        HitByKeys(*form);
        QCOMPARE(sentence(), "Score 1, " + newBrick());
        sentences->said = 0;
        HitByKeys(*form);  // steps, drops and a landing that redraws a panel: one sentence for the landing
        QCOMPARE(sentence(), "Score 2, " + newBrick());
    }

    void missesAreCountedTheWarningSaidOnceAndTheLossOnce()
    {
        Click(*form, form->Button1);
        MissByKeys(*form);
        QCOMPARE(sentence(), "1 erreur, " + newBrick());
        for (int k = 2; k <= 8; ++k)
            MissByKeys(*form);
        QCOMPARE(sentence(), "8 erreurs, " + newBrick());
        MissByKeys(*form);
        QCOMPARE(sentence(), "9 erreurs, Vous n'avez plus le droit à l'erreur ! " + newBrick());
        // The warning blinks, and the fall goes on tick by tick: nothing of it is said.
        sentences->said = 0;
        for (int i = 0; i < 4; ++i) {
            form->alerteTimer();
            Tick(*form);
        }
        QCOMPARE(sentences->said, 0);
        MissByKeys(*form);
        // The loss, and in the same breath the squares to review (the review test checks them).
        QVERIFY2(sentence().startsWith(QString("10 erreurs, Perdu ! À revoir : ")), qPrintable(sentence()));
        // After the loss, drops and ticks say nothing more.
        sentences->said = 0;
        Press(*form, Qt::Key_Down);
        Tick(*form);
        QCOMPARE(sentences->said, 0);
    }

    void nothingIsBuiltNorToldWhenNobodyListens()
    {
        screen_reader::AssumeListening(false);
        QVERIFY(!QAccessible::isActive());
        Click(*form, form->Button1);
        HitByKeys(*form);
        for (int k = 0; k < 10; ++k)
            MissByKeys(*form);
        Press(*form, Qt::Key_Left);
        Tick(*form);
        QCOMPARE(jeu::Misses, 10);
        QCOMPARE(sentences->said, 0);
        // The panels still read right when a screen reader asks.
        QCOMPARE(spokenName(form->Panel4), QString("Case 3 : %1").arg(jeu::Slots[3].Square));
    }

    void aPanelIsToldRenamedOnceWhenItsCaptionChangedAndOnlyThen()
    {
        // Screen readers re-read a panel told renamed: told of a caption they already have, or twice in
        // one handler, they say the same square again.
        std::map<QWidget*, int> renamed;
        QObject::connect(form->findChild<screen_reader::Narrator*>(), &screen_reader::Narrator::toldRenamed, form.get(),
                         [&renamed](QWidget* panel) { ++renamed[panel]; });
        const std::vector<BevelPanel*> panels{form->calcul, form->Panel2, form->Panel3, form->Panel4, form->Panel5,
                                              form->Panel6};
        auto captions = [&] {
            std::vector<QString> now;
            for (BevelPanel* p : panels)
                now.push_back(p->text());
            return now;
        };
        // Each handler of a game, then after it the renames it told against the captions it changed.
        auto check = [&](const char* handler, auto&& act) {
            const std::vector<QString> before = captions();
            renamed.clear();
            act();
            const std::vector<QString> after = captions();
            for (std::size_t i = 0; i < panels.size(); ++i)
                QVERIFY2(renamed[panels[i]] == (before[i] != after[i] ? 1 : 0),
                         qPrintable(QString("%1: %2 told renamed %3 times, its caption went from \"%4\" to \"%5\"")
                                        .arg(handler, panels[i]->objectName())
                                        .arg(renamed[panels[i]])
                                        .arg(before[i], after[i])));
        };
        check("new game", [&] { Click(*form, form->Button1); });
        check("a step sideways", [&] { Press(*form, Qt::Key_Left); });
        check("a tick", [&] { Tick(*form); });
        for (int k = 0; k < 6; ++k) {
            check("a hit", [&] { HitByKeys(*form); });
            check("a miss", [&] { MissByKeys(*form); });
        }
        // One handler that redraws a panel twice, and one that redraws it and puts its caption back.
        check("two redraws", [&] {
            form->setPanelCaption(jeu::PanelHandle{2}, "1");
            form->setPanelCaption(jeu::PanelHandle{2}, "4");
            HandlerEnds();
        });
        QCOMPARE(renamed[form->Panel3], 1);
        check("a redraw undone", [&] {
            form->setPanelCaption(jeu::PanelHandle{2}, "9");
            form->setPanelCaption(jeu::PanelHandle{2}, "4");
            HandlerEnds();
        });
        QCOMPARE(renamed[form->Panel3], 0);
    }

    void aBrickThatLandsByItselfIsSaidToo()
    {
        Click(*form, form->Button1);
        sentences->said = 0;
        for (int tick = 1; tick <= 11; ++tick)
            Tick(*form);
        QCOMPARE(sentences->said, 1);
        QVERIFY2(sentence().startsWith(jeu::Misses ? "1 erreur, " : "Score 1, "), qPrintable(sentence()));
        QVERIFY(sentence().endsWith(newBrick()));
    }
};

QTEST_MAIN(WindowAccessibilityTest)
#include "window_accessibility_test.moc"
