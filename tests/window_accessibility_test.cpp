// What a screen reader gets from the window: a French name for every control, the brick's formula
// and the five answers as they change, and the loss and the warning said aloud when they show.
#include "tests/window_fixture.h"

#include <QAccessible>

using namespace testing_support;

class WindowAccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    QStringList alerts; ///< what was said aloud, by the label's name

    static QString spokenName(QObject* o)
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
        return iface ? iface->text(QAccessible::Name) : QString();
    }

private Q_SLOTS:
    void init()
    {
        form = OpenWindow(5);
        QVERIFY(form);
        alerts.clear();
        // Without a screen reader attached Qt sends accessibility events nowhere, so the window's own
        // account of what it said aloud is what can be watched here.
        connect(form.get(), &TForm1::announced, this, [this](QLabel* label) { alerts << label->objectName(); });
    }
    void cleanup() { form.reset(); }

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
    }

    void everyControlHasAFrenchName()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QCOMPARE(spokenName(form->findChild<QWidget*>(control)), name);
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
        QCOMPARE(QAccessible::queryAccessibleInterface(form->Panel4)->role(), QAccessible::StaticText);
        // The next brick is read anew.
        HitByKeys(*form);
        QCOMPARE(spokenName(form->calcul),
                 QString("Brique : %1 au carré").arg(jeu::Slots[jeu::TargetSlot].Number));
    }

    void theWarningIsSaidOnceWhenItFirstShowsAndTheLossWhenItComes()
    {
        Click(*form, form->Button1);
        for (int k = 1; k <= 9; ++k)
            MissByKeys(*form);
        QVERIFY(alerts.isEmpty());
        form->alerteTimer();  // shows
        form->alerteTimer();  // hides
        form->alerteTimer();  // shows again: not said again
        QCOMPARE(alerts, QStringList({"Label3"}));
        MissByKeys(*form);
        QCOMPARE(alerts, QStringList({"Label3", "Label2"}));
    }
};

QTEST_MAIN(WindowAccessibilityTest)
#include "window_accessibility_test.moc"
