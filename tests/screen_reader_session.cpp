// SPDX-License-Identifier: GPL-3.0-or-later
// The game played by ear through a real screen reader, as a blind player plays it. In a private desktop
// with Orca (tests/session/desktop.h), the real program plays one game by keys, deciding only from what
// Orca said: it hears each brick's formula and the square under it, steers by ear to the panel that
// shows the formula's value and drops the brick there for a hit, then misses on purpose through the
// warning to the loss, which brings the review of the squares missed; Tab then reaches "Revoir ces
// carrés" and the review again, and Shift+Tab goes back to "Nouvelle partie" for a second game. Every
// sentence heard is checked against what a player must hear, and nothing else may be said.
//
// With a braille display (--braille CELLS: brltty's virtual driver, the display played here), the
// player also reads it after every key, as a braille reader does: each sentence is flashed on it and
// stays until dismissed (a routing key), and then, and after every key that says nothing, the display
// rests on the game's state line: the brick's formula and the square under it, the score and the
// misses, as far as the display's cells go; at the loss, "Perdu !" and the squares to review. A Down
// pressed 50 ms after a landing still leaves it on the new brick, and no line of the score field ever
// shows there.
//
// usage: screen_reader_session [--braille CELLS] PROGRAM [TRANSCRIPT]
//   TRANSCRIPT receives what Orca said, one line each (and what the display showed, .braille); Orca's
//   whole debug log goes beside it (.log).
//   Where the desktop cannot run (no screen reader installed, as in a package build), it skips (77).
#include "window/layout.h"  // Qt's headers before X11's, whose macros would clash with them
#include "app/progress_store.h"

#include "game/jeu.h"
#include "tests/session/desktop.h"
#include "harness/xharness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace session;
namespace fs = std::filesystem;

/// Key presses through the X server, as a keyboard makes them; and, to time one press exactly, where
/// the brick shows in the game's window (the player decides by ear alone).
class Keyboard {
public:
    explicit Keyboard(Display* dpy) : dpy_(dpy) {}
    void press(const char* keysym)
    {
        if (!xharness::PressKey(dpy_, keysym))
            throw Failure(std::string("no key ") + keysym);
    }
    /// Whether the brick shows on its lowest row, from which the next step lands it.
    bool brickOnLowestRow()
    {
        if (!game_)
            game_ = xharness::FindWindow(dpy_, "TILEROOTS");
        const auto place = xharness::FindBrick(dpy_, game_, layout::kBrick.rgb() & 0xFFFFFF, layout::kBrickSize.width(),
                                               layout::kBrickSize.height());
        return place && place->row == jeu::StepsLeft(jeu::kEntryTop);
    }

private:
    Display* dpy_;
    Window game_ = 0;
};

/// How many misses read in French: "0 erreur", "1 erreur", "2 erreurs".
std::string missesRead(int misses)
{
    return std::to_string(misses) + (misses > 1 ? " erreurs" : " erreur");
}

/// `text` as far as a display of `cells` cells shows it, one character a cell.
std::u32string shownOn(const std::string& text, int cells)
{
    std::u32string all;
    for (std::size_t i = 0; i < text.size();) {  // UTF-8, as the texts here are
        const auto b = static_cast<unsigned char>(text[i]);
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = extra ? b & (0x3F >> extra) : b;
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        all.push_back(c);
        i += extra + 1;
    }
    all.resize(static_cast<std::size_t>(cells), U' ');
    return all;
}

/// The braille reader's side of the player: what the display must rest on, and that it does.
class BrailleReader {
public:
    explicit BrailleReader(BrailleDisplay& display) : display_(display) {}

    /// Marks the moment a key is pressed: what the display shows from now on answers it.
    void keyPressed() { from_ = display_.lines().size(); }

    /// Orca said `sentence` after the key: it is flashed on the display and stays there until the
    /// reader dismisses it with a routing key, after which the display rests on `state`.
    void sentenceThenRest(const std::string& sentence, const std::string& state)
    {
        const auto shown = display_.waitFor(from_, 5s, [&](const BrailleLine& l) { return isFlash(l, sentence); });
        if (!shown)
            throw Failure("the display did not flash \"" + sentence + "\"; it shows \"" + Utf8(display_.now().text) +
                          "\"");
        // The state line changes before the sentence is flashed: after it, it would wipe the flash at once.
        std::this_thread::sleep_for(300ms);
        if (!isFlash(display_.now(), sentence))
            throw Failure("the flash of \"" + sentence + "\" was wiped within 300 ms by \"" +
                          Utf8(display_.now().text) + "\"");
        const std::size_t before = display_.lines().size();
        display_.press("Route 1");
        restsFrom(before, state);
    }

    /// After a key that Orca answered with `sentence`, the display rests on `state`: at once if the key
    /// came after the sentence's flash and dismissed it, else once the reader dismisses the flash.
    void rest(const std::string& sentence, const std::string& state)
    {
        const std::u32string wanted = resting(state);
        for (const auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
            const BrailleLine now = display_.now();
            if (now.text == wanted)
                return;
            if (isFlash(now, sentence))
                display_.press("Route 1");
            std::this_thread::sleep_for(100ms);
        }
        throw Failure("the display does not rest on \"" + Utf8(wanted) + "\": it shows \"" +
                      Utf8(display_.now().text) + "\"");
    }

    /// Whether the reader can read the whole of `state` on the display, past its width: panned right a
    /// display's width at a time (Orca keeps a cell or so of the last pan) until it goes no further,
    /// each part is the line's next part, and together they end where it ends.
    bool readsWhole(const std::string& state)
    {
        const std::u32string line = shownOn(state + " $l", static_cast<int>(state.size() + 3));
        const std::size_t end = line.find_last_not_of(U' ') + 1;
        std::size_t covered = 0, at = 0;
        std::string parts;
        for (BrailleLine shown = display_.now();;) {
            std::u32string part = shown.text;
            while (!part.empty() && part.back() == U' ')
                part.pop_back();
            parts += " [" + Utf8(part) + "]";
            at = line.find(part, at);
            if (part.empty() || at == std::u32string::npos || at > covered)
                break;
            // The blanks the part ends in are the line's too, as far as it goes.
            covered = std::max(covered, std::min(end, at + shown.text.size()));
            ++at;
            if (covered >= end)
                return true;
            // A key of the display's that a busy brltty or Orca let pass is pressed again, as a reader would.
            std::optional<std::size_t> next;
            for (int press = 0; press < 3 && !next; ++press) {
                const std::size_t before = display_.lines().size();
                display_.press("FwinRt");
                next = display_.waitFor(before, 2s, [&](const BrailleLine& l) { return l.text != shown.text; });
            }
            if (!next)
                break;
            shown = display_.lines()[*next];
        }
        std::cerr << "panned through:" << parts << "\n";
        return false;
    }

    /// The display shows a line holding `text` (a cell of a table, say) within 5 s of the last key.
    void showsLineWith(const std::string& text)
    {
        if (!display_.waitFor(from_, 5s, [&](const BrailleLine& l) { return Utf8(l.text).find(text) != std::string::npos; }))
            throw Failure("the display showed no line with \"" + text + "\"; it shows \"" + Utf8(display_.now().text) +
                          "\"");
    }

    /// Whether the display shows `state` now.
    bool shows(const std::string& state) { return display_.now().text == resting(state); }

    /// The display shows `state` now, after a key that said nothing.
    void restsNow(const std::string& state) { restsFrom(from_, state); }

    /// Fails if a line of the score field ever showed, rather than a sentence flashed or a state line.
    void neverShowedTheScoreField()
    {
        static const std::regex scoreField(R"(Score( :)?( \d+)?( \$l)?)");
        for (const BrailleLine& l : display_.lines())
            if (std::regex_match(Utf8(l.text), scoreField))
                throw Failure("the display showed the score field: \"" + Utf8(l.text) + "\"");
    }

    /// Fails if a cell shows a character the braille table lacks: brltty shows those as "?".
    void everyCharacterHasItsCell()
    {
        for (const BrailleLine& l : display_.lines())
            for (std::size_t i = 0; i < l.text.size() && i < l.cells.size(); ++i) {
                std::string dots = l.cells[i];
                std::erase_if(dots, [](char d) { return d == '7' || d == '8'; });  // the cursor's dots
                if (dots == "26" && l.text[i] != U'?')
                    throw Failure("the display has no cell for character " + std::to_string(l.text[i]) + " of \"" +
                                  Utf8(l.text) + "\"");
            }
    }

    /// Everything the display showed, one line each.
    void write(std::ostream& out)
    {
        for (const BrailleLine& l : display_.lines())
            out << Utf8(l.text) << '\n';
    }

private:
    /// The state line as the display shows it: Orca ends a text's line with its end-of-line mark, "$l".
    std::u32string resting(const std::string& state) const { return shownOn(state + " $l", display_.cells()); }

    /// Whether `line` is the flash of what Orca said as `sentence`, which may end in a full stop of
    /// Orca's own, as far as the display's cells go.
    bool isFlash(const BrailleLine& line, const std::string& sentence) const
    {
        const std::string bare = sentence.ends_with('.') ? sentence.substr(0, sentence.size() - 1) : sentence;
        return line.text == shownOn(sentence, display_.cells()) || line.text == shownOn(bare, display_.cells());
    }

    /// The display shows `state`, in a line that came from index `from` on or now.
    void restsFrom(std::size_t from, const std::string& state)
    {
        const std::u32string wanted = resting(state);
        if (display_.now().text == wanted)
            return;
        // A routing key a busy brltty lets pass leaves the flash to go by itself, 5 s after it came.
        if (!display_.waitFor(from, 6s, [&](const BrailleLine& l) { return l.text == wanted; }) ||
            display_.now().text != wanted)
            throw Failure("the display does not rest on \"" + Utf8(wanted) + "\": it shows \"" +
                          Utf8(display_.now().text) + "\"");
    }

    BrailleDisplay& display_;
    std::size_t from_ = 0;
};

/// The player: plays by keys and by what Orca says, and checks every sentence against what must be heard.
class Player {
public:
    Player(OrcaLog& orca, Keyboard& keys, BrailleDisplay* braille) : orca_(orca), keys_(keys)
    {
        if (braille)
            braille_.emplace(*braille);
    }

    /// Presses a key, as a player does.
    void press(const char* keysym)
    {
        if (braille_)
            braille_->keyPressed();
        keys_.press(keysym);
    }

    /// Waits for a sentence that matches `pattern`, letting pass only what `mayPass` matches; returns its parts.
    /// What `mayPass` let pass is added to `passed`, where given.
    std::smatch expect(const std::string& what, const std::regex& pattern, Clock::duration timeout = 10s,
                       const std::regex* mayPass = nullptr, std::vector<std::string>* passed = nullptr)
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            const auto left = deadline - Clock::now();
            const auto said = orca_.next(left > 0s ? left : 0s);
            if (!said)
                throw Failure("Orca did not say " + what);
            heard_ = *said;
            std::smatch m;
            if (std::regex_match(heard_, m, pattern))
                return m;
            if (!mayPass || !std::regex_match(heard_, *mayPass))
                throw Failure("Orca said \"" + heard_ + "\" where it should have said " + what);
            if (passed)
                passed->push_back(heard_);
        }
    }

    /// Presses "Nouvelle partie" by Return and hears the first brick: its formula and the square under it.
    void newGame()
    {
        press("Return");
        // The key's echo and the focus that the hidden button hands to the window come first: the window
        // itself, or the state line it rests on, which must then read as the game starts.
        static const std::regex brick(R"((\d+) au carré, (\d+)\.?)");
        static const std::string lineAtStart = R"((\d+)² : (\d+) score 0, 0 erreur\.?)";
        static const std::regex line(lineAtStart);
        static const std::regex before("return|TILEROOTS.*|" + lineAtStart);
        score_ = misses_ = 0;
        missed_.clear();
        std::vector<std::string> passed;
        heardBrick(expect("the first brick", brick, 10s, &before, &passed), 1);
        for (const std::string& said : passed) {
            std::smatch m;
            if (std::regex_match(said, m, line) && (std::stoi(m[1]) != number_ || std::stoi(m[2]) != squares_.at(3)))
                throw Failure("the state line was said as \"" + said + "\" before the first brick, " + heard_);
        }
        readsState();
    }

    /// Steers the brick by ear over a panel that shows (or, for a miss, does not show) its formula's value.
    void steerFor(bool hit)
    {
        const int wanted = number_ * number_;
        auto good = [&](int column) { return squares_.count(column) && (squares_.at(column) == wanted) == hit; };
        while (!good(column_)) {
            // Go left to the first column, then right along the board, until the square is right.
            const bool right = towardsRight_ || column_ == 1;
            towardsRight_ = right;
            if (right && column_ == 5)
                throw Failure("no panel shows " + std::to_string(wanted) + " for " + std::to_string(number_) + "²");
            press(right ? "Right" : "Left");
            column_ += right ? 1 : -1;
            // The square alone is said: the step's sound tells where the brick went.
            static const std::regex panel(R"((\d+)\.?)");
            const std::smatch m = expect("the square under the brick after a step", panel, 5s);
            squares_[column_] = std::stoi(m[1]);
            ++steps_;
            readsState();
        }
    }

    /// Drops the brick one step at a time until Orca tells how it landed; returns that sentence. With
    /// `downAgain`, the landing's Down is followed by another 50 ms later, before anything is heard.
    std::string dropUntilLanded(bool downAgain = false)
    {
        for (int presses = 0; presses < 14; ++presses) {
            const bool landing = downAgain && keys_.brickOnLowestRow();
            press("Down");
            if (landing) {
                std::this_thread::sleep_for(50ms);
                press("Down");
                downAgain_ = true;
                downAgain = false;
            }
            auto said = orca_.next(600ms);
            // A display that left the state line shows a landing whose sentence is late (a busy machine).
            if (!said && braille_ && !braille_->shows(state()))
                said = orca_.next(5s);
            if (said)
                return heard_ = *said;
            // A step that lands nothing says nothing, and leaves the display on the state line.
            if (braille_)
                braille_->restsNow(state());
        }
        throw Failure("the brick did not land after 14 presses of Down");
    }

    /// Lands the brick on its value and checks the sentence: the new score, then the next brick.
    void hit()
    {
        steerFor(true);
        const std::string said = dropUntilLanded();
        static const std::regex outcome(R"(Score (\d+), (\d+) au carré, (\d+)\.?)");
        std::smatch m;
        if (!std::regex_match(said, m, outcome) || std::stoi(m[1]) != ++score_)
            throw Failure("a hit was told as \"" + said + "\"");
        heardBrick(m, 2);
        readsState();
    }

    /// Lands the brick elsewhere and checks the sentence: the misses, the warning at the ninth, the loss at the tenth.
    /// `downAgain`: a Down follows the landing 50 ms later.
    void miss(bool downAgain = false)
    {
        steerFor(false);
        const std::string said = dropUntilLanded(downAgain);
        ++misses_;
        missed_.insert(number_);
        const std::string count = misses_ == 1 ? "1 erreur" : std::to_string(misses_) + " erreurs";
        if (misses_ == 10) {
            // The loss, and in the same breath each square missed, once, by increasing number.
            if (said != "10 erreurs, Perdu ! " + review() && said != "10 erreurs, Perdu ! " + review() + ".")
                throw Failure("the tenth miss was told as \"" + said + "\", not with \"" + review() + "\"");
            readsState();
            // The whole review can be read on the display, past its width.
            if (braille_ && !braille_->readsWhole(state()))
                throw Failure("the display's line at the loss cannot be read whole by panning: \"" + state() + "\"");
            return;
        }
        const std::string warning = misses_ == 9 ? "Vous n'avez plus le droit à l'erreur ! " : "";
        const std::regex outcome(count + ", " + warning + R"((\d+) au carré, (\d+)\.?)");
        std::smatch m;
        if (!std::regex_match(said, m, outcome))
            throw Failure("miss " + std::to_string(misses_) + " was told as \"" + said + "\"");
        heardBrick(m, 1);
        readsState();
    }

    /// The line the display must rest on now: the brick in play, or the lost game's review.
    std::string state() const
    {
        if (misses_ == 10) {
            std::string line = "Perdu !";
            for (int n : missed_)
                line += std::string(n == *missed_.begin() ? " " : ", ") + std::to_string(n) + "² : " + std::to_string(n * n);
            return line;
        }
        return std::to_string(number_) + "² : " + std::to_string(squares_.at(column_)) + " score " +
               std::to_string(score_) + ", " + missesRead(misses_);
    }

    /// The braille reader, if the session has a display.
    BrailleReader* braille() { return braille_ ? &*braille_ : nullptr; }

    int steps() const { return steps_; }
    /// The last sentence heard.
    const std::string& heard() const { return heard_; }

    /// The review of the squares missed so far, as it must be said: "À revoir : 7 au carré, 49 ; 9 au carré, 81."
    std::string review() const
    {
        std::string said = "À revoir : ";
        for (int n : missed_)
            said += std::to_string(n) + " au carré, " + std::to_string(n * n) + (n == *missed_.rbegin() ? "." : " ; ");
        return said;
    }

private:
    /// After a sentence, the display flashes it and then rests on the state line. A Down pressed 50 ms
    /// after the landing may have dismissed the flash already; it must still rest on the new brick.
    void readsState()
    {
        if (!braille_)
            return;
        if (std::exchange(downAgain_, false)) {
            // The second Down dismissed the flash, or came before it: either way the display rests on
            // the new brick (the step it fell changes nothing of the line).
            braille_->rest(heard_, state());
            return;
        }
        braille_->sentenceThenRest(heard_, state());
    }

    /// A new brick was heard: its number in m[first], the square under it (column 3) in m[first + 1].
    void heardBrick(const std::smatch& m, int first)
    {
        number_ = std::stoi(m[first]);
        column_ = 3;
        towardsRight_ = false;
        squares_ = {{3, std::stoi(m[first + 1])}};
    }

    OrcaLog& orca_;
    Keyboard& keys_;
    std::optional<BrailleReader> braille_;
    std::string heard_;
    int number_ = 0, column_ = 3, score_ = 0, misses_ = 0, steps_ = 0;
    bool towardsRight_ = false, downAgain_ = false;
    std::map<int, int> squares_;  ///< what was heard of the current brick's board: column → square
    std::set<int> missed_;        ///< the numbers of the bricks missed
};

/// Plays one game by ear on `desktop` and checks what was said.
void playByEar(const std::string& program, Desktop& desktop, const fs::path& transcriptPath)
{
    Keyboard keys(desktop.x());
    Player player(desktop.orca(), keys, desktop.braille());
    static const std::regex anything(".*");
    player.expect("\"Screen reader on.\"", std::regex("Screen reader on\\."), 60s, &anything);

    // Zoe played before: 2² known, 3² missed, 4² under way.
    {
        progress_store::Pupil zoe{QStringLiteral("Zoe"), {}};
        zoe.progress.today = "2027-01-02";
        for (int n : {2, 3, 4})
            zoe.progress.drawn(n);
        for (int i = 0; i < jeu::kBoxes; ++i)
            zoe.progress.hit(2);
        zoe.progress.missed(3);
        zoe.progress.hit(4);
        const char* data = std::getenv("XDG_DATA_HOME");
        if (!data || !progress_store::Save(QString::fromLocal8Bit(data) + "/" TILEROOTS_APP_ID, zoe))
            throw Failure("Zoe's progress cannot be written in the session's data folder");
    }
    const fs::path gameErrors = desktop.logs() / "tileroots.log";
    const int errorsFd = open(gameErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t game = xharness::Spawn(program, {}, desktop.display(), errorsFd, errorsFd);
    close(errorsFd);
    desktop.processes().adopt(game);
    // The window opens, the window manager activates it, and its first button takes the focus.
    player.expect("the focused \"Nouvelle partie\"", std::regex("Nouvelle partie.*"), 30s, &anything);
    const auto soundBefore = desktop.soundBytes();

    // Before the game, what to practise, on the explanations: each control said with its name and value,
    // reached by Shift+Tab from the window, then by Tab.
    player.press("shift+Tab");
    player.expect("\"Explications\" after Shift+Tab", std::regex("Explications (push )?button.*"), 10s, &anything);
    player.press("Return");
    // A radio button's role and state, as Orca 43 and Orca 48 say them.
    static constexpr const char* kNotSelected = "not selected radio button|radio button,? not selected";
    static constexpr const char* kSelected = "selected radio button|radio button,? selected";
    struct Stop {
        const char* key;
        const char* name;
        const char* value;    ///< what Orca says of its role and state (a regular expression)
        bool selected = false; ///< a fall chosen: "selected", not "not selected"
    };
    // What to practise comes last, after "Retourner au jeu", which comes right after the text.
    // Who plays comes last of all; with no name, "Mes carrés" is no stop yet.
    for (const Stop& stop : {Stop{"shift+Tab", "Prénom de l'élève", ""},
                             Stop{"shift+Tab", "Chute à la flèche bas", kNotSelected},
                             // The arrows go from one fall to the next, back to the first, the one chosen.
                             Stop{"Left", "Chute régulière", kNotSelected},
                             Stop{"Left", "Chute qui accélère", kSelected, true},
                             Stop{"shift+Tab", "Choisir les carrés", "not checked"},
                             Stop{"shift+Tab", "Retourner au jeu", "button"},
                             Stop{"Tab", "Choisir les carrés", "not checked"},
                             Stop{"shift+Tab", "Retourner au jeu", "button"}}) {
        player.press(stop.key);
        player.expect(std::string("\"") + stop.name + "\" after " + stop.key, std::regex(std::string(stop.name) + ".*"),
                      10s, &anything);
        // The name, then its role and state, which Orca may say apart.
        const std::regex value(stop.value);
        std::string said = player.heard();
        if (!std::regex_search(said, value))
            said += " " + player.expect(std::string("the state of \"") + stop.name + "\"", std::regex(".*"), 5s)[0].str();
        if (!std::regex_search(said, value) || (stop.selected && said.find("not selected") != std::string::npos))
            throw Failure("Orca said \"" + said + "\" of \"" + stop.name + "\", not \"" + stop.value + "\"");
    }
    player.press("Return");
    player.press("Tab");
    player.expect("\"Nouvelle partie\" after the explanations", std::regex("Nouvelle partie (push )?button.*"), 10s,
                  &anything);

    player.newGame();
    // One hit, then misses to the loss: the game's landings.
    const int misses = 10;
    player.hit();
    for (int i = 0; i < misses; ++i)
        player.miss(i == 1);  // the second with a Down 50 ms after its landing
    // After the loss the window has the focus; Tab enters the order at "Nouvelle partie".
    keys.press("Tab");
    static const std::regex tabEcho("tab");
    player.expect("\"Nouvelle partie\" after Tab", std::regex("Nouvelle partie.*"), 10s, &tabEcho);
    // Then the practice button, and the review, read again.
    keys.press("Tab");
    player.expect("\"Revoir ces carrés\" after Tab", std::regex("Revoir ces carrés.*"), 10s, &tabEcho);
    keys.press("Tab");
    const std::string review = player.review();
    player.expect("the review after Tab", std::regex(std::regex_replace(review, std::regex(R"([.^$|()\\[\]{}*+?])"),
                                                                         R"(\$&)") + ".*"),
                  10s, &tabEcho);
    // Shift+Tab back to "Nouvelle partie", and a second game: the score field, emptied as it starts,
    // must not take the screen reader's focus from the brick.
    static const std::regex shiftTabEcho("(shift|tab|shift tab|left shift)");
    player.press("shift+Tab");
    player.expect("\"Revoir ces carrés\" after Shift+Tab", std::regex("Revoir ces carrés.*"), 10s, &shiftTabEcho);
    player.press("shift+Tab");
    player.expect("\"Nouvelle partie\" after Shift+Tab", std::regex("Nouvelle partie.*"), 10s, &shiftTabEcho);
    player.newGame();
    player.hit();
    const int games = 2;

    // A pupil's squares, read cell by cell: Zoe's, kept from earlier runs, whose name is typed on the
    // explanations.
    player.press("shift+Tab");
    player.expect("\"Explications\" during the game", std::regex("Explications (push )?button.*"), 10s, &anything);
    player.press("Return");
    player.press("shift+Tab");
    player.expect("the name's box after Shift+Tab", std::regex("Prénom de l'élève.*"), 10s, &anything);
    for (const char* key : {"shift+z", "o", "e"})
        player.press(key);
    player.press("Return");
    player.press("Tab");
    player.expect("\"Mes carrés\" after Tab", std::regex("Mes carrés (push )?button.*"), 10s, &anything);
    player.press("Return");
    player.expect("the view of Zoe's squares", std::regex("Les carrés de Zoe dialog.*"), 10s, &anything);
    // The arrows from cell to cell, each read and shown.
    player.press("Right");
    player.expect("the next square of Zoe's", std::regex(".*3 au carré = 9 : à revoir.*"), 10s, &anything);
    if (BrailleReader* braille = player.braille())
        braille->showsLineWith("3 au carré = 9");
    player.press("Left");
    player.expect("the first square of Zoe's", std::regex(".*2 au carré = 4 : sue.*"), 10s, &anything);
    if (BrailleReader* braille = player.braille())
        braille->showsLineWith("2 au carré = 4");
    player.press("Escape");
    player.expect("\"Mes carrés\" again once the view is closed", std::regex("Mes carrés (push )?button.*"), 10s,
                  &anything);

    const std::vector<std::string> said = desktop.orca().transcript();
    auto times = [&](const std::string& text) {
        int n = 0;
        for (const std::string& s : said)
            n += s.find(text) != std::string::npos;
        return n;
    };
    if (const int n = times("Vous n'avez plus le droit à l'erreur !"); n != 1)
        throw Failure("the warning was said " + std::to_string(n) + " times");
    if (const int n = times("Perdu !"); n != 1)
        throw Failure("\"Perdu !\" was said " + std::to_string(n) + " times");
    if (const int n = times("À revoir"); n != 2)
        throw Failure("the review was said " + std::to_string(n) + " times, not once at the loss and once on Tab");
    // A panel is renamed when its caption changes, once an event at most: a new game renames the brick and
    // the five panels, a landing the brick and the one or two panels it redraws.
    const int landings = 1 + misses + 1;
    if (const int renames = desktop.orca().panelRenames(); renames > 6 * games + 3 * landings)
        throw Failure("Orca heard of " + std::to_string(renames) + " name changes of the panels in two games, more than " +
                      std::to_string(6 * games + 3 * landings));
    // Screen readers call the game by the name people know, not by its desktop id.
    const std::set<std::string> applications = desktop.orca().applications();
    if (!applications.contains("TILEROOTS") || applications.contains(TILEROOTS_APP_ID)) {
        std::string met;
        for (const std::string& a : applications)
            met += " \"" + a + "\"";
        throw Failure("Orca did not know the game as \"TILEROOTS\"; it met the applications" + met);
    }
    const auto soundAfter = desktop.soundBytes();
    if (soundAfter <= soundBefore)
        throw Failure("espeak-ng made no sound of the game's sentences");

    std::ofstream transcript(transcriptPath);
    for (const std::string& s : said)
        transcript << s << '\n';
    std::cout << "Orca said, from its start through two games (" << player.steps() << " steps of the brick):\n";
    for (const std::string& s : said)
        std::cout << "  " << s << '\n';
    std::cout << "espeak-ng wrote " << (soundAfter - soundBefore) << " bytes of sound during the games\n";
    if (BrailleReader* braille = player.braille()) {
        std::ofstream shown(transcriptPath.string() + ".braille");
        braille->write(shown);
        braille->neverShowedTheScoreField();
        braille->everyCharacterHasItsCell();
        std::cout << "The " << desktop.braille()->cells() << "-cell braille display showed, one line each (" <<
                     transcriptPath.string() << ".braille):\n";
        braille->write(std::cout);
    }

    if (const Window win = xharness::FindWindow(desktop.x(), "TILEROOTS"))
        xharness::SendDeleteWindow(desktop.x(), win);
    int status = 0;
    if (!xharness::WaitForExit(game, status, 20s))
        throw Failure("the game did not end when its window was closed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Failure("the game did not end with status 0");
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int cells = 0;
    if (args.size() >= 2 && args[0] == "--braille") {
        cells = std::atoi(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || cells < 0) {
        std::cerr << "usage: screen_reader_session [--braille CELLS] PROGRAM [TRANSCRIPT]\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    std::string why = WhyNoDesktop();
    if (why.empty() && cells > 0)
        why = WhyNoBraille();
    if (!why.empty()) {
        std::cout << "SKIP: " << why << "\n";
        return 77;  // CTest's skip
    }
    const fs::path transcript = args.size() > 1 ? fs::path(args[1]) : fs::temp_directory_path() / "tileroots-orca.txt";
    try {
        Desktop desktop(transcript.string() + ".log", cells);
        try {
            playByEar(args[0], desktop, transcript);
        } catch (const Failure&) {
            desktop.keepLogs(transcript.string() + ".programs");  // what each program wrote, for the post-mortem
            throw;
        }
        return 0;
    } catch (const Failure& f) {
        std::cerr << "FAIL: " << f.what() << "\nOrca's debug log: " << transcript.string() << ".log\n";
        return 1;
    }
}
