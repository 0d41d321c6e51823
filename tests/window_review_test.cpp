// SPDX-License-Identifier: GPL-3.0-or-later
// The review of a lost game in the window, and the practice round it starts: what shows, where, when,
// what the keys do and what a screen reader hears.
#include "tests/window_fixture.h"
#include "window/layout.h"

#include <QAccessible>

#include <set>

using namespace testing_support;

namespace {

/// The number the brick in play shows.
int brickNumber()
{
    return jeu::Slots[jeu::TargetSlot].Number;
}

/// "7² = 49": a line of the review.
QString reviewLine(int n)
{
    return QString::number(n) + QStringLiteral("\u00B2 = ") + QString::number(n * n);
}

/// Steers the brick over `column` and drops it to its lowest row, by keys, without landing it.
void bringDownAt(TForm1& form, int column)
{
    const int left = jeu::ColumnLeft(column);
    while (form.brickLeft() != left)
        Press(form, form.brickLeft() > left ? Qt::Key_Left : Qt::Key_Right);
    while (form.brickTop() < jeu::kLandingTop)
        Press(form, Qt::Key_Down);
}

} // namespace

class WindowReviewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<SentenceCounter> sentences;

    /// The line the screen reader was last told.
    QString lastSentence() const
    {
        const auto* line = form->findChild<QWidget*>(QStringLiteral("annonce"))->findChild<QLabel*>();
        return line ? line->text() : QString();
    }

    /// Plays a game by keys to its loss, missing the bricks whose number is among `toMiss` and hitting
    /// the others; the review and its button must stay hidden until the loss. Returns what was missed.
    std::set<int> loseMissing(const std::set<int>& toMiss)
    {
        std::set<int> missed;
        Click(*form, form->Button1);
        while (jeu::Misses < jeu::kLosingMiss) {
            if (form->Label4->isVisible() || form->Button4->isVisible()) {
                QTest::qFail("the review shows during the game", __FILE__, __LINE__);
                break;
            }
            if (toMiss.count(brickNumber())) {
                missed.insert(brickNumber());
                MissByKeys(*form);
            } else {
                HitByKeys(*form);
            }
        }
        return missed;
    }

    /// The controls a player can see, other than the review itself.
    QList<QWidget*> shownControls() const
    {
        QList<QWidget*> shown;
        for (const layout::Control& c : layout::kControls) {
            auto* w = form->findChild<QWidget*>(QString::fromUtf8(c.name));
            if (w && w != form->Label4 && w->isVisible())
                shown << w;
        }
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        screen_reader::AssumeListening(true);
        form = OpenWindow(7);
        QVERIFY(form);
        sentences = std::make_unique<SentenceCounter>(*form);
    }
    void cleanup()
    {
        sentences.reset();
        form.reset();
        screen_reader::AssumeListening(false);
    }

    void theLossListsEachMissedSquareOnceBesideThePlayArea()
    {
        const std::set<int> missed = loseMissing({4, 7, 9});
        QVERIFY(form->Label2->isVisible());
        QVERIFY(form->Label4->isVisible());
        QStringList expected{QStringLiteral("À revoir :")};
        for (int n : missed)
            expected << reviewLine(n);
        QCOMPARE(form->Label4->text(), expected.join('\n'));
        // In the green margin right of the play area, over no control, and all of its text inside it.
        const QRect place = form->Label4->geometry();
        QVERIFY(place.left() >= 449);
        QVERIFY(place.right() < form->width());
        for (QWidget* w : shownControls())
            QVERIFY2(!place.intersects(w->geometry()), qPrintable(w->objectName()));
        const QSize needed = form->Label4->sizeHint();
        QVERIFY(needed.width() <= place.width() && needed.height() <= place.height());
        QCOMPARE(QFontInfo(form->Label4->font()).family(), QFontInfo(form->font()).family());
        // Written in dark ink on the green ground.
        const QImage img = Picture(*form);
        int ink = 0;
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                ink += img.pixelColor(x, y).lightness() < 60;
        QVERIFY(ink > 100);

        // A new game takes it away.
        Click(*form, form->Button1);
        QVERIFY(form->Label4->isHidden());
        QVERIFY(form->Button4->isHidden());
        QVERIFY(form->Label4->text().isEmpty());
    }

    void theWidestReviewAGameCanHaveFitsItsPlace()
    {
        // Ten misses at most, on the widest numbers the game draws: every line stays whole.
        std::vector<jeu::MissedSquare> widest;
        for (int n = 246; n <= 255; ++n)
            widest.push_back({static_cast<std::int16_t>(n), static_cast<std::uint16_t>(n * n)});
        form->setReview(widest);
        const QSize needed = form->Label4->sizeHint();
        QVERIFY2(needed.width() <= form->Label4->width() && needed.height() <= form->Label4->height(),
                 qPrintable(QString("%1x%2").arg(needed.width()).arg(needed.height())));
        QVERIFY(form->Label4->text().endsWith(QStringLiteral("255\u00B2 = 65025")));
    }

    void aScreenReaderHearsTheReviewOnceRightAfterTheLoss()
    {
        Click(*form, form->Button1);
        std::set<int> missed;
        while (jeu::Misses < jeu::kLosingMiss - 1) {
            missed.insert(brickNumber());
            MissByKeys(*form);
        }
        missed.insert(brickNumber());
        bringDownAt(*form, jeu::TargetSlot % jeu::kColumns + 1);
        sentences->said = 0;
        Press(*form, Qt::Key_Down);  // the tenth miss
        QCOMPARE(sentences->said, 1);
        QStringList parts;
        for (int n : missed)
            parts << QStringLiteral("%1 au carré, %2").arg(n).arg(n * n);
        const QString review = QStringLiteral("À revoir : ") + parts.join(QStringLiteral(" ; ")) + '.';
        QCOMPARE(lastSentence(), QStringLiteral("10 erreurs, Perdu ! ") + review);
        // Said once: the keys after the loss do not say it again.
        Press(*form, Qt::Key_Left);
        Press(*form, Qt::Key_Down);
        QVERIFY(!lastSentence().contains(QStringLiteral("revoir")));
        // Tab reaches it again, as a control named by the review.
        QAccessibleInterface* reviewed = QAccessible::queryAccessibleInterface(form->Label4);
        QCOMPARE(reviewed->text(QAccessible::Name), review);
        form->Button4->setFocus();
        Press(*form, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Label4);
    }

    void theReviewButtonFollowsNouvellePartieInTheTabOrder()
    {
        loseMissing({3, 5});
        QVERIFY(form->Button4->isVisible());
        QCOMPARE(form->Button4->text(), QStringLiteral("Revoir ces carrés"));
        form->Button1->setFocus();
        const QList<QWidget*> expected{form->Button4, form->Label4, form->Edit1, form->Button2, form->Button1};
        for (QWidget* next : expected) {
            Press(*form, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void returnSpaceAndAClickEachStartTheRound_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("click") << 0;
    }
    void returnSpaceAndAClickEachStartTheRound()
    {
        QFETCH(int, how);
        const std::set<int> missed = loseMissing({6, 8});
        if (how) {
            form->Button4->setFocus();
            Press(*form, Qt::Key(how));
        } else {
            Click(*form, form->Button4);
        }
        QVERIFY(jeu::Practising);
        QVERIFY(form->chrono->isActive());
        QVERIFY(form->Button4->isHidden());
        QVERIFY(form->Button1->isHidden());
        QVERIFY(form->Label2->isHidden());
        QVERIFY(form->Label4->isHidden());
        QCOMPARE(form->Shape1->fill(), QColor(255, 255, 255));
        QCOMPARE(form->Edit1->text(), QString());
        QVERIFY(missed.count(brickNumber()));
        // The button that hid itself left the focus to the window, so keys still steer the brick.
        QVERIFY(QApplication::focusWidget() == form.get() || QApplication::focusWidget() == nullptr ||
                QApplication::focusWidget()->isVisible());
    }

    void aRoundOfTheMissedSquaresEndsWithBravo()
    {
        const std::set<int> missed = loseMissing({4, 7, 9});
        Click(*form, form->Button4);
        std::set<int> seen;
        for (std::size_t i = 0; i < missed.size(); ++i) {
            QVERIFY(missed.count(brickNumber()));
            QVERIFY(form->Label5->isHidden());
            seen.insert(brickNumber());
            bringDownAt(*form, jeu::TargetSlot);
            sentences->said = 0;
            Press(*form, Qt::Key_Down);
            QCOMPARE(sentences->said, 1);
        }
        QCOMPARE(seen, missed);
        QCOMPARE(form->Edit1->text(), QString::number(missed.size()));
        // "Bravo !" where "Perdu !" stands, in its face and size, not in red; said once.
        QVERIFY(form->Label5->isVisible());
        QVERIFY(form->Label2->isHidden());
        QCOMPARE(form->Label5->text(), QStringLiteral("Bravo !"));
        QCOMPARE(form->Label5->geometry(), form->Label2->geometry());
        QCOMPARE(form->Label5->font().pixelSize(), form->Label2->font().pixelSize());
        QCOMPARE(QFontInfo(form->Label5->font()).family(), QFontInfo(form->Label2->font()).family());
        QVERIFY(form->Label5->palette().color(QPalette::WindowText) != QColor(255, 0, 0));
        QCOMPARE(lastSentence(), QStringLiteral("Score %1, Bravo !").arg(missed.size()));
        // The round is over: nothing falls, "Nouvelle partie" is back and the review button is not.
        QVERIFY(!form->chrono->isActive());
        QVERIFY(form->Button1->isVisible());
        QVERIFY(form->Button4->isHidden());
        const QPoint brick = form->calcul->pos();
        Press(*form, Qt::Key_Down);
        Tick(*form);
        QCOMPARE(form->calcul->pos(), brick);
        // The explanations hold nothing and give nothing back after it.
        Click(*form, form->Button2);
        Click(*form, form->Button3);
        QVERIFY(!form->chrono->isActive());
        // A new game takes "Bravo !" away.
        Click(*form, form->Button1);
        QVERIFY(form->Label5->isHidden());
        QVERIFY(!jeu::Practising);
    }

    void theExplanationsHoldTheRoundAndGiveItBack()
    {
        loseMissing({5});
        Click(*form, form->Button4);
        Press(*form, Qt::Key_Down);
        const QPoint brick = form->calcul->pos();
        Click(*form, form->Button2);
        QVERIFY(!form->chrono->isActive());
        Click(*form, form->Button3);
        QVERIFY(form->chrono->isActive());
        QCOMPARE(form->calcul->pos(), brick);
        // After a loss the explanations make the review button wait too.
        while (jeu::Misses < jeu::kLosingMiss)
            MissByKeys(*form);
        QVERIFY(form->Button4->isVisible());
        Click(*form, form->Button2);
        QVERIFY(!form->Button4->isEnabled());
        Click(*form, form->Button4);
        QCOMPARE(jeu::Misses, jeu::kLosingMiss);
        QVERIFY(form->Label2->isVisible());
        Click(*form, form->Button3);
        QVERIFY(form->Button4->isEnabled());
    }
};

QTEST_MAIN(WindowReviewTest)
#include "window_review_test.moc"
