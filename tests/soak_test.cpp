// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded storm of random player events over the real window: keys with and without modifiers and
// auto-repeat, clicks wherever the buttons are (shown, hidden or disabled), timer ticks, the
// explanations and what the next games practise chosen on them, new games and the focus moving about. After every event the game's invariants must
// hold. A failure prints the seed and the event list that reproduces it, shrunk as far as a simple
// shrink gets it.
//
// TILEROOTS_SOAK_SEED sets the seed (default: a fixed one), TILEROOTS_SOAK_EVENTS the count (100000).
#include "game/jeu.h"
#include "game/random.h"
#include "tests/invariants.h"
#include "tests/window_fixture.h"
#include "window/controls.h"
#include "window/layout.h"
#include "window/precise_timer.h"
#include "window/tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

/// One thing a player (or the clock) does.
struct Event {
    enum Kind { Key, Click, Tick, Blink } kind = Tick;
    int key = 0;                  ///< Key: the Qt key
    int modifiers = 0;            ///< Key: the modifiers held
    bool repeat = false;          ///< Key: an auto-repeated press
    QPoint at;                    ///< Click: where, in client pixels
    const char* target = "";      ///< Click: what lies there when the window is fresh (for the report)

    std::string describe() const
    {
        char buf[96];
        switch (kind) {
        case Key:
            std::snprintf(buf, sizeof buf, "key %s%s%s%s%s", QTest::toString(Qt::Key(key)),
                          modifiers & Qt::ShiftModifier ? "+shift" : "", modifiers & Qt::ControlModifier ? "+ctrl" : "",
                          modifiers & Qt::AltModifier ? "+alt" : "", repeat ? " (repeat)" : "");
            return buf;
        case Click:
            std::snprintf(buf, sizeof buf, "click %d,%d (%s)", at.x(), at.y(), target);
            return buf;
        case Tick:
            return "tick of chrono";
        case Blink:
            return "tick of alerte";
        }
        return "?";
    }
};

/// Draws events at random, in proportions a long and busy session might have.
class EventSource {
public:
    explicit EventSource(std::uint64_t seed) : rng_(seed) {}

    Event next()
    {
        static const int arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up};
        static const int others[] = {Qt::Key_A, Qt::Key_7, Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape,
                                     Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Home, Qt::Key_F1, Qt::Key_Shift,
                                     Qt::Key_Control, Qt::Key_Alt, Qt::Key_Delete, Qt::Key_PageDown};
        static const int modifierSets[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                           Qt::KeypadModifier, Qt::ShiftModifier | Qt::ControlModifier};
        struct Place {
            QPoint at;
            const char* name;
        };
        // Where the controls are in a fresh window, from the layout: a button that moved is still clicked.
        static const auto middle = [](const char* name) { return layout::Place(name).center(); };
        static const Place places[] = {
            {middle("Button1"), "Nouvelle partie"},
            {middle("Button2"), "Explications"},
            {middle("Button3"), "Retourner au jeu"},
            {middle("Button4"), "Revoir ces carrés"},
            {middle("Edit1"), "score field"},
            {layout::Find("Memo1").geometry.topLeft() + QPoint(40, 40), "explanations, beside the play area"},
            {middle("Shape1"), "play area"},
            {middle("Panel2"), "a landing panel"},
            {QPoint(layout::kClientSize.width(), layout::kClientSize.height()) - QPoint(4, 4), "the ground"},
            // What the next games practise, on the explanations: the squares' box, each number's
            // arrows up and down, each fall.
            {middle("CheckBox1"), "choose the squares"},
            {layout::Place("SpinEdit1").topRight() + QPoint(-6, 6), "first number up"},
            {layout::Place("SpinEdit1").bottomRight() + QPoint(-6, -6), "first number down"},
            {layout::Place("SpinEdit2").topRight() + QPoint(-6, 6), "last number up"},
            {layout::Place("SpinEdit2").bottomRight() + QPoint(-6, -6), "last number down"},
            {middle("RadioButton1"), "a fall that speeds up"},
            {middle("RadioButton2"), "a steady fall"},
            {middle("RadioButton3"), "a fall by the key"},
        };
        const int roll = pick(100);
        Event e;
        e.kind = Event::Tick;
        if (roll < 40) {
            e.kind = Event::Key;
            e.key = arrows[pick(4)];
            e.modifiers = pick(4) == 0 ? modifierSets[pick(6)] : int(Qt::NoModifier);
            e.repeat = pick(3) == 0;
        } else if (roll < 50) {
            e.kind = Event::Key;
            e.key = others[pick(sizeof others / sizeof *others)];
            e.modifiers = modifierSets[pick(6)];
        } else if (roll < 62) {
            e.kind = Event::Click;
            const Place& p = places[pick(sizeof places / sizeof *places)];
            e.at = p.at;
            e.target = p.name;
        } else if (roll < 97) {
            e.kind = Event::Tick;
        } else {
            e.kind = Event::Blink;
        }
        return e;
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    std::mt19937_64 rng_;
};

/// Why the state after an event is wrong; empty if it is sound.
std::string checkInvariants(const TForm1& f, int roundSize)
{
    testing_support::Seen seen;
    seen.brickLeft = f.calcul->x();
    seen.brickTop = f.calcul->y();
    seen.brickShown = !f.calcul->isHidden();
    const QColor fill = f.Shape1->fill();
    seen.fill = jeu::Rgb{static_cast<std::uint8_t>(fill.red()), static_cast<std::uint8_t>(fill.green()),
                         static_cast<std::uint8_t>(fill.blue())};
    seen.chronoRunning = f.chrono->isActive();
    seen.alerteRunning = f.alerte->isActive();
    seen.warningShown = !f.Label3->isHidden();
    seen.lossShown = !f.Label2->isHidden();
    seen.newGameShown = !f.Button1->isHidden();
    seen.helpShown = !f.Memo1->isHidden();
    seen.reviewShown = !f.Label4->isHidden();
    seen.practiceShown = !f.Button4->isHidden();
    seen.wonShown = !f.Label5->isHidden();
    seen.roundSize = roundSize;
    if (std::string fault = testing_support::StateFault(seen); !fault.empty())
        return fault;
    if (seen.helpShown != f.Button2->isHidden() || seen.helpShown == f.Button3->isHidden() ||
        seen.helpShown == f.Button1->isEnabled() || seen.helpShown == f.Button4->isEnabled())
        return "the explanations' buttons do not match whether they are shown";
    // A control that hid itself or was disabled with the focus has handed it to the window.
    if (const QWidget* focus = QApplication::focusWidget(); focus && focus != &f && !(focus->isVisible() && focus->isEnabled()))
        return "the focus is on " + focus->objectName().toStdString() + ", which is hidden or disabled";
    return {};
}

/// Watches the event in progress; a handler that does not come back is a hang.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit)
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const auto started = started_.load();
                if (started && Clock::now().time_since_epoch().count() - started > limitTicks()) {
                    std::fprintf(stderr, "FAIL: event %ld has not come back after %lld s: a hang\n%s",
                                 index_.load(), static_cast<long long>(limit_.count()), context_.c_str());
                    std::fflush(stderr);
                    std::_Exit(1);
                }
            }
        });
    }
    ~Watchdog()
    {
        stop_ = true;
        thread_.join();
    }
    /// The report to print if the program hangs from now on.
    void setContext(std::string context) { context_ = std::move(context); }
    void begin(long index)
    {
        index_ = index;
        started_ = Clock::now().time_since_epoch().count();
    }
    void end() { started_ = 0; }

private:
    using Clock = std::chrono::steady_clock;
    long long limitTicks() const { return std::chrono::duration_cast<Clock::duration>(limit_).count(); }
    std::chrono::seconds limit_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> started_{0};
    std::atomic<long> index_{0};
    std::string context_;
    std::thread thread_;
};

/// Plays one event the way the platform delivers it. Only posted events are then delivered, never the
/// timers' own ticks: the clock speaks only through Tick and Blink, so a run repeats exactly.
void play(TForm1& f, const Event& e, int& timestamp)
{
    QWindow* w = f.windowHandle();
    switch (e.kind) {
    case Event::Key: {
        const auto mods = Qt::KeyboardModifiers(e.modifiers);
        qt_handleKeyEvent(w, QEvent::KeyPress, e.key, mods, QString(), e.repeat);
        if (!e.repeat)
            qt_handleKeyEvent(w, QEvent::KeyRelease, e.key, mods, QString(), false);
        break;
    }
    case Event::Click: {
        const QPointF local(e.at), global(w->mapToGlobal(e.at));
        timestamp += 1000;  // far apart: never a double click
        qt_handleMouseEvent(w, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, timestamp);
        qt_handleMouseEvent(w, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, timestamp + 50);
        break;
    }
    case Event::Tick:
        if (f.chrono->isActive())
            f.chronoTimer();
        break;
    case Event::Blink:
        if (f.alerte->isActive())
            f.alerteTimer();
        break;
    }
    QCoreApplication::sendPostedEvents();
}

/// Clicks on a button that a player could not click must not reach it.
struct ClickGuard {
    QPushButton* button;
    bool clickable;
    int clicks = 0;
};

/// What a run went through, to show that the storm reaches every state.
struct Coverage {
    long games = 0, losses = 0, warnings = 0, helpOpened = 0, landingsBehindHelp = 0, checks = 0;
    long rounds = 0, roundsWon = 0;
    long gamesInARange = 0, gamesByTheKey = 0; ///< games that practised what was chosen
    int bestScore = 0;
};

/// Replays `events` on a fresh window; returns the first failure and where, if any.
std::optional<std::pair<std::size_t, std::string>> replay(std::uint64_t seed, const std::vector<Event>& events,
                                                         Watchdog* watchdog = nullptr, Coverage* coverage = nullptr)
{
    // The narration is built and said as for a player with a screen reader, so that it is soaked too.
    screen_reader::AssumeListening(true);
    auto form = testing_support::OpenWindow(seed);
    if (!form || QApplication::activeWindow() != form.get()) {
        std::fprintf(stderr, "the window did not become active\n");
        std::exit(2);
    }
    std::vector<ClickGuard> guards{
        {form->Button1, false}, {form->Button2, false}, {form->Button3, false}, {form->Button4, false}};
    for (ClickGuard& g : guards)
        QObject::connect(g.button, &QPushButton::clicked, [&g] { ++g.clicks; });
    // A practice round starts with as many squares as are left to hit once the button has done its work.
    int roundSize = 0;
    long roundsStarted = 0;
    QObject::connect(form->Button4, &QPushButton::clicked, [&roundSize, &roundsStarted] {
        roundSize = static_cast<int>(jeu::PracticeLeft.size());
        ++roundsStarted;
    });
    testing_support::SentenceCounter sentences(*form);
    int timestamp = 0;
    bool wasPlaying = false, helpShown = false, wasWon = false;
    int misses = 0, landings = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        for (ClickGuard& g : guards) {
            g.clickable = g.button->isVisible() && g.button->isEnabled();
            g.clicks = 0;
        }
        sentences.said = 0;
        if (watchdog)
            watchdog->begin(static_cast<long>(i));
        play(*form, events[i], timestamp);
        if (watchdog)
            watchdog->end();
        for (const ClickGuard& g : guards)
            if (g.clicks && !g.clickable)
                return std::make_pair(i, "a hidden or disabled button was clicked: " + g.button->text().toStdString());
        if (std::string why = checkInvariants(*form, roundSize); !why.empty())
            return std::make_pair(i, why);
        if (sentences.said > 1)
            return std::make_pair(i, "one event said " + std::to_string(sentences.said) + " sentences");
        if (coverage) {
            ++coverage->checks;
            const bool help = !form->Memo1->isHidden();
            const bool started = form->Button1->isHidden() && !wasPlaying;
            coverage->games += started;
            coverage->gamesInARange += started && jeu::Practised.squares.chosen();
            coverage->gamesByTheKey += started && jeu::Practised.fall == jeu::Fall::Key;
            coverage->losses += jeu::Misses == jeu::kLosingMiss && misses != jeu::kLosingMiss;
            coverage->warnings += jeu::Misses == jeu::kWarningMiss && misses != jeu::kWarningMiss;
            coverage->helpOpened += help && !helpShown;
            coverage->landingsBehindHelp += help && helpShown && jeu::Score + jeu::Misses != landings &&
                                            jeu::Misses != 0;
            coverage->bestScore = std::max<int>(coverage->bestScore, jeu::Score);
            coverage->rounds = roundsStarted;
            coverage->roundsWon += jeu::PracticeWon() && !wasWon;
        }
        wasPlaying = form->Button1->isHidden();
        wasWon = jeu::PracticeWon();
        misses = jeu::Misses;
        helpShown = !form->Memo1->isHidden();
        landings = jeu::Score + jeu::Misses;
    }
    return std::nullopt;
}

/// Removes what it can from a failing list while it keeps failing (a simple delta shrink, time-boxed).
std::vector<Event> shrink(std::uint64_t seed, std::vector<Event> events)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::size_t chunk = events.size() / 2; chunk >= 1; chunk /= 2) {
        for (std::size_t start = 0; start + chunk <= events.size();) {
            if (std::chrono::steady_clock::now() > deadline)
                return events;
            std::vector<Event> candidate(events.begin(), events.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(), events.begin() + static_cast<long>(start + chunk), events.end());
            if (const auto failure = replay(seed, candidate)) {
                candidate.resize(failure->first + 1);
                events = std::move(candidate);
            } else {
                start += chunk;
            }
        }
        if (chunk == 1)
            break;
    }
    return events;
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::uint64_t seed = envNumber("TILEROOTS_SOAK_SEED", 20261215);
    const auto count = static_cast<std::size_t>(envNumber("TILEROOTS_SOAK_EVENTS", 100000));

    EventSource source(seed);
    std::vector<Event> events;
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        events.push_back(source.next());

    Watchdog watchdog(std::chrono::seconds(10));
    watchdog.setContext("seed " + std::to_string(seed) + ", events " + std::to_string(count) + "\n");
    const auto t0 = std::chrono::steady_clock::now();
    Coverage seen;
    const auto failure = replay(seed, events, &watchdog, &seen);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!failure) {
        std::printf("soak: seed %llu, %zu events, every invariant held after each (%ld checks, %.1f s)\n"
                    "went through %ld games, %ld warnings, %ld losses, %ld openings of the explanations, "
                    "%ld landings behind them, %ld practice rounds, %ld of them won; best score %d; "
                    "%ld games in a range chosen, %ld falling by the key\n",
                    static_cast<unsigned long long>(seed), count, seen.checks, seconds, seen.games, seen.warnings,
                    seen.losses, seen.helpOpened, seen.landingsBehindHelp, seen.rounds, seen.roundsWon,
                    seen.bestScore, seen.gamesInARange, seen.gamesByTheKey);
        // A storm that never reaches a state proves nothing about it. The floors are a quarter or less
        // of what the default run reaches (per 100,000 events: about 117 games, 106 warnings and
        // losses, 373 openings of the explanations, 506 landings behind them, 59 practice rounds of
        // which 10 won, 58 games in a range chosen and 37 falling by the key), so another seed passes
        // them too.
        const long floorOfGames = static_cast<long>(count / 2000), floorOfHelp = static_cast<long>(count / 500);
        const long floorOfRounds = static_cast<long>(count / 4000), floorOfWins = static_cast<long>(count / 50000);
        const struct {
            const char* what;
            long reached, floor;
        } floors[] = {{"games started", seen.games, floorOfGames},
                      {"warnings", seen.warnings, floorOfGames},
                      {"losses", seen.losses, floorOfGames},
                      {"openings of the explanations", seen.helpOpened, floorOfHelp},
                      {"landings behind the explanations", seen.landingsBehindHelp, floorOfHelp},
                      {"practice rounds", seen.rounds, floorOfRounds},
                      {"practice rounds won", seen.roundsWon, floorOfWins},
                      {"games in a range chosen", seen.gamesInARange, floorOfWins},
                      {"games falling by the key", seen.gamesByTheKey, floorOfWins}};
        int short_ = 0;
        for (const auto& f : floors)
            if (f.reached < f.floor) {
                std::printf("FAIL: %ld %s, fewer than the %ld a storm of %zu events reaches\n", f.reached, f.what,
                            f.floor, count);
                ++short_;
            }
        return short_ ? 1 : 0;
    }
    std::printf("FAIL after event %zu: %s\nseed %llu; shrinking...\n", failure->first, failure->second.c_str(),
                static_cast<unsigned long long>(seed));
    std::vector<Event> failing(events.begin(), events.begin() + static_cast<long>(failure->first + 1));
    failing = shrink(seed, failing);
    const auto again = replay(seed, failing);
    std::printf("%zu events reproduce it (seed %llu): %s\n", failing.size(), static_cast<unsigned long long>(seed),
                again ? again->second.c_str() : "?");
    for (std::size_t i = 0; i < failing.size(); ++i)
        std::printf("  %zu. %s\n", i + 1, failing[i].describe().c_str());
    return 1;
}
