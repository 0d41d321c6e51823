// SPDX-License-Identifier: GPL-3.0-or-later
// Who plays, on the explanations, where the program keeps progress: a first name typed by the keyboard
// alone, which plays from the next game on; each landing of a named pupil kept at once; their best score
// under the score; the view of their squares, one cell each in words and colour, and the teacher's export
// from it. With no name, nothing is kept; and with nobody keeping progress, the window asks no name.
#include "tests/window_fixture.h"
#include "window/choice_panel.h"
#include "window/pupil_panel.h"
#include "window/squares_view.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <map>

using namespace testing_support;

namespace {

/// Keeps the pupils in memory, and remembers what the window asked of it.
class MemoryKeeper : public PupilKeeper {
public:
    jeu::Progress* play(const QString& name) override
    {
        named.push_back(name);
        return name.isEmpty() ? nullptr : &pupils[name];
    }
    void landed(const jeu::Progress& progress) override
    {
        for (auto& [name, p] : pupils)
            if (&p == &progress)
                landings.push_back(name);
    }
    bool exportTo(const QString& file, QString*) override
    {
        exported.push_back(file);
        return true;
    }
    std::map<QString, jeu::Progress> pupils;
    QStringList named, landings, exported;
};

} // namespace

class WindowPupilTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    MemoryKeeper keeper;

    static QString focusName()
    {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    QLineEdit* nameBox() const { return form->Eleve->findChild<QLineEdit*>("Edit2"); }
    QPushButton* squaresButton() const { return form->Eleve->findChild<QPushButton*>("Button5"); }

    /// Types `name` into the name's box on the explanations, and leaves it by Return.
    void give(const QString& name)
    {
        if (form->Memo1->isHidden())
            Click(*form, form->Button2);
        nameBox()->setFocus(Qt::TabFocusReason);
        nameBox()->selectAll();
        Press(*form, Qt::Key_Backspace);
        // Typed as the platform hands typed text, accented letters included.
        for (QChar c : name)
            QTest::sendKeyEvent(QTest::Click, form->windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        Press(*form, Qt::Key_Return);
        Click(*form, form->Button3);
    }

private Q_SLOTS:
    void init()
    {
        keeper = MemoryKeeper();
        form = OpenWindow(23);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void withNobodyKeepingProgressNoNameIsAsked()
    {
        Click(*form, form->Button2);
        QVERIFY(form->Eleve->isHidden());
        QVERIFY(form->Label9->isHidden());
    }

    void theNameComesAfterTheChoiceAndIsAskedWithTheExplanationsAlone()
    {
        form->setPupilKeeper(&keeper);
        QVERIFY(form->Eleve->isHidden());
        Click(*form, form->Button2);
        QVERIFY(form->Eleve->isVisible());
        // Below "Retourner au jeu", clear of it and of the choice.
        QVERIFY(form->Eleve->geometry().top() > form->Button3->geometry().bottom());
        QVERIFY(!form->Eleve->geometry().intersects(form->Choix->geometry()));
        QVERIFY(form->Memo1->geometry().contains(form->Eleve->geometry()));
        // Tab: the text, "Retourner au jeu", the choice, then the name and the squares' button.
        form->Memo1->setFocus(Qt::OtherFocusReason);
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("Button3"));
        form->Choix->findChild<QWidget*>("RadioButton1")->setFocus(Qt::TabFocusReason);
        Press(*form, Qt::Key_Tab);
        QCOMPARE(focusName(), QString("Edit2"));
        QVERIFY(!squaresButton()->isEnabled());  // no name, no squares
        Click(*form, form->Button3);
        QVERIFY(form->Eleve->isHidden());
    }

    void aNamedPupilPlaysFromTheNextGameAndEachLandingIsKept()
    {
        form->setPupilKeeper(&keeper);
        Click(*form, form->Button1);
        give("Léa");
        QCOMPARE(keeper.named.last(), QString("Léa"));
        QVERIFY(jeu::BoundPupil() == nullptr);  // the game in play is nobody's
        HitByKeys(*form);
        QVERIFY(keeper.landings.isEmpty());
        while (jeu::Misses < jeu::kLosingMiss)
            MissByKeys(*form);
        Click(*form, form->Button1);
        QVERIFY(jeu::BoundPupil() == &keeper.pupils["Léa"]);
        QVERIFY(form->Label9->isVisible());
        QCOMPARE(form->Label9->text(), QString("Record : 0"));
        // Keys and ticks that land nothing keep nothing: only a landing writes.
        Press(*form, Qt::Key_Left);
        Press(*form, Qt::Key_Right);
        Tick(*form);
        Press(*form, Qt::Key_Down);
        QVERIFY(keeper.landings.isEmpty());
        for (int i = 0; i < 3; ++i)
            HitByKeys(*form);
        MissByKeys(*form);
        QCOMPARE(keeper.landings, QStringList(4, "Léa"));
        QCOMPARE(form->Label9->text(), QString("Record : 3"));
        int hits = 0, misses = 0;
        for (const auto& [n, r] : keeper.pupils["Léa"].numbers) {
            hits += r.hits;
            misses += r.misses;
        }
        QCOMPARE(hits, 3);
        QCOMPARE(misses, 1);
        // No name again: nobody from the next game on, and nothing more kept.
        give("");
        QCOMPARE(keeper.named.last(), QString());
        while (jeu::Misses < jeu::kLosingMiss)
            MissByKeys(*form);
        Click(*form, form->Button1);
        QVERIFY(jeu::BoundPupil() == nullptr);
        QVERIFY(form->Label9->isHidden());
        const int kept = static_cast<int>(keeper.landings.size());
        HitByKeys(*form);
        QCOMPARE(keeper.landings.size(), kept);
    }

    void aNameGivenAtTheStartPlaysTheFirstGame()
    {
        form->setPupilKeeper(&keeper, "Tom");
        QCOMPARE(keeper.named, QStringList{"Tom"});
        Click(*form, form->Button2);
        QCOMPARE(nameBox()->text(), QString("Tom"));
        Click(*form, form->Button3);
        Click(*form, form->Button1);
        QVERIFY(jeu::BoundPupil() == &keeper.pupils["Tom"]);
    }

    void theViewShowsEachSquareInWordsAndColourAndExports()
    {
        jeu::Progress& lea = keeper.pupils["Léa"];
        lea.today = "2027-01-02";
        lea.drawn(7);
        lea.missed(7);
        for (int i = 0; i < 4; ++i) {
            lea.drawn(4);
            lea.hit(4);
        }
        lea.drawn(5);
        lea.hit(5);
        form->setPupilKeeper(&keeper, "Léa");
        Click(*form, form->Button2);
        QVERIFY(squaresButton()->isEnabled());
        squaresButton()->setFocus(Qt::TabFocusReason);
        Press(*form, Qt::Key_Return);  // as every button of the window
        auto* view = form->findChild<SquaresView*>();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        auto* grid = view->findChild<QTableWidget*>("Grille");
        QVERIFY(grid);
        // 2² up to 7², the highest drawn.
        QStringList cells, spoken;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (QTableWidgetItem* item = grid->item(r, c)) {
                    cells << item->text();
                    spoken << item->data(Qt::AccessibleTextRole).toString();
                }
        QCOMPARE(cells, (QStringList{"2² = 4 : pas encore vue", "3² = 9 : pas encore vue", "4² = 16 : sue",
                                     "5² = 25 : en cours", "6² = 36 : pas encore vue", "7² = 49 : à revoir"}));
        QCOMPARE(spoken[5], QString("7 au carré = 49 : à revoir"));
        // Read left to right, three a row: 4² third, 7² sixth.
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->item(0, 2)->background().color(), QColor(131, 227, 160));
        QCOMPARE(grid->item(1, 2)->background().color(), QColor(255, 192, 192));
        QCOMPARE(QApplication::focusWidget(), grid);  // the cells are read from the first on
        // The export, as a teacher who never opens a terminal asks for it.
        QTemporaryDir folder;
        const QString file = folder.filePath("classe.csv");
        QTimer answer;  // the file dialog is answered once it shows
        connect(&answer, &QTimer::timeout, this, [&answer, file] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                    answer.stop();
                    dialog->selectFile(file);
                    if (auto* typed = dialog->findChild<QLineEdit*>("fileNameEdit"))
                        typed->setText(file);
                    QMetaObject::invokeMethod(dialog, "accept");
                }
        });
        answer.start(10);
        view->findChild<QPushButton*>("Exporter")->click();
        QCOMPARE(keeper.exported, QStringList{file});
        view->findChild<QPushButton*>("Fermer")->click();
    }
};

QTEST_MAIN(WindowPupilTest)
#include "window_pupil_test.moc"
