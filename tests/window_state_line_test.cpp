// SPDX-License-Identifier: GPL-3.0-or-later
// The line a braille display rests on during a game: what it reads after each move; that screen readers
// are told of it once per change, as a text that changes (never a caret), before the sentence of the
// same move; and that while a game is played the window's accessible focus is on it, told after
// everything else the move changed, so that the score field never takes it. Every accessibility event
// the window raises is recorded here as the platform's bridges to screen readers get it, by a bridge of
// the test's own. (Orca and a braille display with the real program: the screen_reader tests.)
#include "tests/window_fixture.h"

#include <QAccessible>
#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QtPlugin>

#include <functional>
#include <vector>

using namespace testing_support;

namespace {

/// One accessibility event, as the bridge to the screen readers gets it.
struct Raised {
    QAccessible::Event type; ///< what happened
    QObject* object;         ///< to what
    QString inserted;        ///< a text update: the text put in
};

std::vector<Raised>* recording = nullptr;

/// A bridge to screen readers that keeps what it is told, as AT-SPI's or UI Automation's is told it.
class RecordingBridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface*) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override
    {
        if (!recording)
            return;
        Raised r{event->type(), event->object(), {}};
        if (event->type() == QAccessible::TextUpdated)
            r.inserted = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        recording->push_back(r);
    }
};

/// "0 erreur", "1 erreur", "2 erreurs".
QString missesRead(int n)
{
    return QString::number(n) + (n > 1 ? QStringLiteral(" erreurs") : QStringLiteral(" erreur"));
}

/// The line for the brick in play in `form`: its formula, the square under it, the score, the misses.
QString brickLine(const TForm1& form)
{
    return QStringLiteral("%1 : %2 score %3, %4")
        .arg(QString::number(jeu::Slots[jeu::TargetSlot].Number) + QChar(0xB2))
        .arg(jeu::Slots[jeu::ColumnAt(form.brickLeft())].Square)
        .arg(jeu::Score)
        .arg(missesRead(jeu::Misses));
}

/// The line of a lost game: "Perdu !" and the squares missed, by increasing number.
QString lossLine(const TForm1&)
{
    QStringList squares;
    for (const jeu::MissedSquare& m : jeu::Missed)
        squares << QString::number(m.Number) + QChar(0xB2) + QStringLiteral(" : ") + QString::number(m.Square);
    return QStringLiteral("Perdu ! ") + squares.join(QStringLiteral(", "));
}

/// Steers the brick over `column` and drops it to its lowest row, by keys, without landing it.
void bringDownAt(TForm1& form, int column)
{
    while (jeu::ColumnAt(form.brickLeft()) != column)
        Press(form, jeu::ColumnAt(form.brickLeft()) > column ? Qt::Key_Left : Qt::Key_Right);
    while (form.brickTop() < jeu::kLandingTop)
        Press(form, Qt::Key_Down);
}

void newGame(TForm1& form) { Click(form, form.Button1); }
void bringDownOnTarget(TForm1& form) { bringDownAt(form, jeu::TargetSlot); }
void bringDownElsewhere(TForm1& form) { bringDownAt(form, jeu::TargetSlot % jeu::kColumns + 1); }
void missTimes(TForm1& form, int n)
{
    for (int i = 0; i < n; ++i)
        MissByKeys(form);
}

} // namespace

/// The recording bridge, found by Qt among its bridge plugins.
class RecordingBridgePlugin : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "recording_bridge.json")
public:
    QAccessibleBridge* create(const QString&) override { return new RecordingBridge; }
};
Q_IMPORT_PLUGIN(RecordingBridgePlugin)

namespace {

using Moves = std::function<void(TForm1&)>;
using Reading = std::function<QString(const TForm1&)>;

} // namespace

Q_DECLARE_METATYPE(Moves)
Q_DECLARE_METATYPE(Reading)

class WindowStateLineTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    screen_reader::StateLine* line = nullptr;
    QWidget* notice = nullptr;
    std::vector<Raised> raised;

    /// How many events of `type` about `object` were raised from index `from` on.
    int count(QAccessible::Event type, const QObject* object, std::size_t from = 0) const
    {
        int n = 0;
        for (std::size_t i = from; i < raised.size(); ++i)
            n += raised[i].type == type && raised[i].object == object;
        return n;
    }

    /// The index of the first event of `type` about `object` from index `from` on; -1 if none.
    int first(QAccessible::Event type, const QObject* object, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < raised.size(); ++i)
            if (raised[i].type == type && raised[i].object == object)
                return static_cast<int>(i);
        return -1;
    }

    static QAccessibleInterface* accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

    /// The line as a screen reader reads it, through its accessible text.
    QString readLine() const
    {
        QAccessibleTextInterface* text = accessible(line)->textInterface();
        return text->text(0, text->characterCount());
    }

private Q_SLOTS:
    void init()
    {
        screen_reader::AssumeListening(true);  // as when a screen reader listens
        recording = &raised;
        form = OpenWindow(5);
        QVERIFY(form);
        line = form->findChild<screen_reader::StateLine*>();
        notice = form->findChild<QWidget*>(QStringLiteral("annonce"));
        QVERIFY(line && notice);
        raised.clear();
    }
    void cleanup()
    {
        recording = nullptr;
        form.reset();
        screen_reader::AssumeListening(false);
    }

    void theLineReadsTheGameAfterEachMove_data()
    {
        QTest::addColumn<Moves>("before");
        QTest::addColumn<Moves>("move");
        QTest::addColumn<Reading>("reads");
        QTest::addColumn<int>("updates");  // how often the move tells the line
        const Moves nothing = [](TForm1&) {};
        const Moves lost = [](TForm1& f) { newGame(f); missTimes(f, 10); };
        const Reading brick = &brickLine;
        const auto keys = [](std::vector<Qt::Key> pressed) {
            return Moves([pressed](TForm1& f) {
                for (Qt::Key k : pressed)
                    Press(f, k);
            });
        };
        // Before the first game, what to do. "Explications" and "Retourner au jeu" each hide themselves
        // with the focus: the window takes it back, and the line is told again, unchanged, for a screen
        // reader to rest on it.
        QTest::newRow("before the first game")
            << nothing << Moves([](TForm1& f) { Click(f, f.Button2); Click(f, f.Button3); })
            << Reading([](const TForm1&) { return QStringLiteral("Nouvelle partie"); }) << 2;
        QTest::newRow("launch") << nothing << Moves(&newGame) << brick << 1;
        QTest::newRow("left") << Moves(&newGame) << keys({Qt::Key_Left}) << brick << 1;
        QTest::newRow("right, right") << Moves(&newGame) << keys({Qt::Key_Right, Qt::Key_Right}) << brick << 2;
        QTest::newRow("against the edge") << Moves([](TForm1& f) { newGame(f); Press(f, Qt::Key_Left); Press(f, Qt::Key_Left); })
                                          << keys({Qt::Key_Left}) << brick << 0;
        QTest::newRow("down, a step") << Moves(&newGame) << keys({Qt::Key_Down}) << brick << 0;
        QTest::newRow("a tick") << Moves(&newGame) << Moves(&Tick) << brick << 0;
        QTest::newRow("up, a letter, space")
            << Moves(&newGame) << keys({Qt::Key_Up, Qt::Key_A, Qt::Key_Space}) << brick << 0;
        QTest::newRow("hit") << Moves([](TForm1& f) { newGame(f); bringDownOnTarget(f); }) << keys({Qt::Key_Down})
                             << brick << 1;
        QTest::newRow("miss") << Moves([](TForm1& f) { newGame(f); bringDownElsewhere(f); }) << keys({Qt::Key_Down})
                              << brick << 1;
        QTest::newRow("ninth miss") << Moves([](TForm1& f) { newGame(f); missTimes(f, 8); bringDownElsewhere(f); })
                                    << keys({Qt::Key_Down}) << brick << 1;
        QTest::newRow("loss") << Moves([](TForm1& f) { newGame(f); missTimes(f, 9); bringDownElsewhere(f); })
                              << keys({Qt::Key_Down}) << Reading(&lossLine) << 1;
        QTest::newRow("a step after the loss") << lost << keys({Qt::Key_Right}) << Reading(&lossLine) << 0;
        QTest::newRow("a new game after the loss") << lost << Moves(&newGame) << brick << 1;
        QTest::newRow("practice round won")
            << Moves([lost](TForm1& f) {
                   lost(f);
                   Click(f, f.Button4);
                   while (jeu::PracticeLeft.size() > 1)
                       HitByKeys(f);
                   bringDownOnTarget(f);
               })
            << keys({Qt::Key_Down}) << Reading([](const TForm1&) { return QStringLiteral("Bravo !"); }) << 1;
        QTest::newRow("explanations and back")
            << Moves(&newGame) << Moves([](TForm1& f) { Click(f, f.Button2); Click(f, f.Button3); }) << brick << 2;
    }

    void theLineReadsTheGameAfterEachMove()
    {
        QFETCH(Moves, before);
        QFETCH(Moves, move);
        QFETCH(Reading, reads);
        QFETCH(int, updates);
        before(*form);
        const std::size_t from = raised.size();
        move(*form);
        QCOMPARE(line->text(), reads(*form));
        QCOMPARE(readLine(), line->text());
        QCOMPARE(count(QAccessible::TextUpdated, line, from), updates);
        // Never a caret that moves, nor any other change than the whole line's text (and the focus it takes).
        for (std::size_t i = 0; i < raised.size(); ++i)
            if (raised[i].object == line && !(screen_reader::kLineTakesFocus && raised[i].type == QAccessible::Focus))
                QCOMPARE(raised[i].type, QAccessible::TextUpdated);
    }

    void eachMoveTellsTheLineBeforeItsSentence()
    {
        newGame(*form);
        for (int landing = 0; landing < 4; ++landing) {
            if (landing % 2)
                bringDownOnTarget(*form);
            else
                bringDownElsewhere(*form);
            const std::size_t from = raised.size();
            Press(*form, Qt::Key_Down);
            // The landing's update of the line, then the sentence: announced from Qt 6.8 on, before it
            // a notification shown.
            const int updated = first(QAccessible::TextUpdated, line, from);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            const int shown = first(QAccessible::Announcement, form.get(), from);
            QCOMPARE(first(QAccessible::ObjectShow, notice, from), -1);  // no notification, which Orca names
#else
            const int shown = first(QAccessible::ObjectShow, notice, from);
#endif
            QVERIFY(updated >= 0 && shown >= 0);
            QVERIFY2(updated < shown, "the sentence was told before the line it goes with");
            QCOMPARE(count(QAccessible::TextUpdated, line, from), 1);
            QCOMPARE(raised[static_cast<std::size_t>(updated)].inserted, brickLine(*form));
        }
    }

    void duringAGameTheFocusRestsOnTheLineAndNeverOnTheScore()
    {
        QAccessibleInterface* window = accessible(form.get());
        QAccessibleInterface* lineIface = accessible(line);
        // The line is one of the window's children, read as one line of text, no stop of its own.
        QCOMPARE(lineIface->parent()->object(), form.get());
        QVERIFY(window->indexOfChild(lineIface) >= 0);
        // Followed by Orca as a text: today's as an editable one, whose changes it says of a label
        // never, Orca 43 as a paragraph, whose changes it follows as the window's child.
        QCOMPARE(lineIface->role(), screen_reader::kLineTakesFocus ? QAccessible::StaticText : QAccessible::Paragraph);
        QCOMPARE(lineIface->state().editable, screen_reader::kLineTakesFocus);
        QVERIFY(!lineIface->state().focusable);
        QVERIFY(!lineIface->state().readOnly);                // no "read only" after it on a display
        QCOMPARE(lineIface->text(QAccessible::Name), QString()); // nothing before it on a display
        QVERIFY(lineIface->textInterface());
        QCOMPARE(line->size(), QSize(0, 0));  // nobody sees it

        // A game, lost, then a second: the score field is emptied as it starts.
        newGame(*form);
        HitByKeys(*form);
        while (jeu::Misses < jeu::kLosingMiss)
            MissByKeys(*form);
        QCOMPARE(form->Edit1->text(), QString("1"));
        form->Button1->setFocus();
        HandlerEnds();
        const std::size_t from = raised.size();
        newGame(*form);
        QCOMPARE(form->Edit1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), form.get());
        QCOMPARE(window->focusChild(), lineIface);
        QVERIFY(lineIface->state().focused);
        // The window's focus is told once the new game is set up: after the score field was emptied,
        // and nothing but the line changes its text after it.
        const int focus = first(QAccessible::Focus, form.get(), from);
        QVERIFY2(focus >= 0, "the window's focus was not told");
        for (std::size_t i = from; i < static_cast<std::size_t>(focus); ++i)
            QVERIFY2(raised[i].object != line, "the line was told before the window's focus");
        bool emptied = false;
        for (std::size_t i = from; i < raised.size(); ++i) {
            const bool textChange = raised[i].type == QAccessible::TextUpdated ||
                                    raised[i].type == QAccessible::TextInserted ||
                                    raised[i].type == QAccessible::TextRemoved;
            if (raised[i].object == form->Edit1 && textChange) {
                QVERIFY2(static_cast<int>(i) < focus, "the score field changed after the window's focus was told");
                emptied = true;
            }
        }
        QVERIFY(emptied);
        const int told = first(QAccessible::TextUpdated, line, static_cast<std::size_t>(focus));
        QVERIFY(told > focus);
        QCOMPARE(raised[static_cast<std::size_t>(told)].inserted, brickLine(*form));
        // Where the line takes the focus, it is told between the window's and the line's first change,
        // once: Orca then rests on the line as the game stands, and follows its changes after.
        const int lineFocus = first(QAccessible::Focus, line, from);
        if (screen_reader::kLineTakesFocus) {
            QVERIFY2(lineFocus > focus && lineFocus < told, "the line's focus was not told between the window's and its text");
            QCOMPARE(count(QAccessible::Focus, line, from), 1);
        } else {
            QCOMPARE(lineFocus, -1);
        }

        // Through a game by keys, the focus never goes to the score field.
        HitByKeys(*form);
        MissByKeys(*form);
        Press(*form, Qt::Key_Left);
        QCOMPARE(count(QAccessible::Focus, form->Edit1, from), 0);
        QCOMPARE(count(QAccessible::Focus, line, from), screen_reader::kLineTakesFocus ? 1 : 0);  // never again per brick
        QCOMPARE(QApplication::focusWidget(), form.get());
        // Tab still goes to the first button shown, and from there the line has no focus.
        Press(*form, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != form.get());
        QVERIFY(!lineIface->state().focused);
        QVERIFY(window->focusChild() != lineIface);
    }
};

QTEST_MAIN(WindowStateLineTest)
#include "window_state_line_test.moc"
