// SPDX-License-Identifier: GPL-3.0-or-later
// The game played by ear through a real screen reader, as a blind player plays it. In a private desktop
// with Orca (tests/session/desktop.h), the real program plays one game by keys, deciding only from what
// Orca said: it hears each brick's formula and the square under it, steers by ear to the panel that
// shows the formula's value and drops the brick there for a hit, then misses on purpose through the
// warning to the loss, which brings the review of the squares missed; Tab then reaches "Revoir ces
// carrés" and the review again. Every sentence heard is checked against what a player must hear, and
// nothing else may be said during the game.
//
// usage: screen_reader_session PROGRAM [TRANSCRIPT]
//   TRANSCRIPT receives what Orca said, one line each; Orca's whole debug log goes beside it (.log).
//   Where the desktop cannot run (no screen reader installed, as in a package build), it skips (77).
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

/// Key presses through the X server, as a keyboard makes them.
class Keyboard {
public:
    explicit Keyboard(Display* dpy) : dpy_(dpy) {}
    void press(const char* keysym)
    {
        if (!xharness::PressKey(dpy_, keysym))
            throw Failure(std::string("no key ") + keysym);
    }

private:
    Display* dpy_;
};

/// The player: plays by keys and by what Orca says, and checks every sentence against what must be heard.
class Player {
public:
    Player(OrcaLog& orca, Keyboard& keys) : orca_(orca), keys_(keys) {}

    /// Waits for a sentence that matches `pattern`, letting pass only what `mayPass` matches; returns its parts.
    std::smatch expect(const std::string& what, const std::regex& pattern, Clock::duration timeout = 10s,
                       const std::regex* mayPass = nullptr)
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
        }
    }

    /// Presses "Nouvelle partie" by Return and hears the first brick: its formula and the square under it.
    void newGame()
    {
        keys_.press("Return");
        // The key's echo and the focus that the hidden button hands to the window come first.
        static const std::regex brick(R"((\d+) au carré, (\d+)\.?)");
        static const std::regex before(R"((return|TILEROOTS.*))");
        heardBrick(expect("the first brick", brick, 10s, &before), 1);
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
            keys_.press(right ? "Right" : "Left");
            column_ += right ? 1 : -1;
            // The square alone is said: the step's sound tells where the brick went.
            static const std::regex panel(R"((\d+)\.?)");
            const std::smatch m = expect("the square under the brick after a step", panel, 5s);
            squares_[column_] = std::stoi(m[1]);
            ++steps_;
        }
    }

    /// Drops the brick one step at a time until Orca tells how it landed; returns that sentence.
    std::string dropUntilLanded()
    {
        for (int press = 0; press < 14; ++press) {
            keys_.press("Down");
            if (const auto said = orca_.next(600ms))
                return heard_ = *said;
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
    }

    /// Lands the brick elsewhere and checks the sentence: the misses, the warning at the ninth, the loss at the tenth.
    void miss()
    {
        steerFor(false);
        const std::string said = dropUntilLanded();
        ++misses_;
        missed_.insert(number_);
        const std::string count = misses_ == 1 ? "1 erreur" : std::to_string(misses_) + " erreurs";
        if (misses_ == 10) {
            // The loss, and in the same breath each square missed, once, by increasing number.
            if (said != "10 erreurs, Perdu ! " + review() && said != "10 erreurs, Perdu ! " + review() + ".")
                throw Failure("the tenth miss was told as \"" + said + "\", not with \"" + review() + "\"");
            return;
        }
        const std::string warning = misses_ == 9 ? "Vous n'avez plus le droit à l'erreur ! " : "";
        const std::regex outcome(count + ", " + warning + R"((\d+) au carré, (\d+)\.?)");
        std::smatch m;
        if (!std::regex_match(said, m, outcome))
            throw Failure("miss " + std::to_string(misses_) + " was told as \"" + said + "\"");
        heardBrick(m, 1);
    }

    int steps() const { return steps_; }

    /// The review of the squares missed so far, as it must be said: "À revoir : 7 au carré, 49 ; 9 au carré, 81."
    std::string review() const
    {
        std::string said = "À revoir : ";
        for (int n : missed_)
            said += std::to_string(n) + " au carré, " + std::to_string(n * n) + (n == *missed_.rbegin() ? "." : " ; ");
        return said;
    }

private:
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
    std::string heard_;
    int number_ = 0, column_ = 3, score_ = 0, misses_ = 0, steps_ = 0;
    bool towardsRight_ = false;
    std::map<int, int> squares_;  ///< what was heard of the current brick's board: column → square
    std::set<int> missed_;        ///< the numbers of the bricks missed
};

/// Plays one game by ear on `desktop` and checks what was said.
void playByEar(const std::string& program, Desktop& desktop, const fs::path& transcriptPath)
{
    Keyboard keys(desktop.x());
    Player player(desktop.orca(), keys);
    static const std::regex anything(".*");
    player.expect("\"Screen reader on.\"", std::regex("Screen reader on\\."), 60s, &anything);

    const fs::path gameErrors = desktop.logs() / "tileroots.log";
    const int errorsFd = open(gameErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t game = xharness::Spawn(program, {}, desktop.display(), errorsFd, errorsFd);
    close(errorsFd);
    desktop.processes().adopt(game);
    // The window opens, the window manager activates it, and its first button takes the focus.
    player.expect("the focused \"Nouvelle partie\"", std::regex("Nouvelle partie.*"), 30s, &anything);
    const auto soundBefore = desktop.soundBytes();

    player.newGame();
    // One hit, then misses to the loss: the game's landings.
    const int misses = 10;
    player.hit();
    for (int i = 0; i < misses; ++i)
        player.miss();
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
    const int landings = 1 + misses;
    if (const int renames = desktop.orca().panelRenames(); renames > 6 + 3 * landings)
        throw Failure("Orca heard of " + std::to_string(renames) + " name changes of the panels in one game, more than " +
                      std::to_string(6 + 3 * landings));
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
    std::cout << "Orca said, from its start through one game (" << player.steps() << " steps of the brick):\n";
    for (const std::string& s : said)
        std::cout << "  " << s << '\n';
    std::cout << "espeak-ng wrote " << (soundAfter - soundBefore) << " bytes of sound during the game\n";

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
    if (argc < 2) {
        std::cerr << "usage: screen_reader_session PROGRAM [TRANSCRIPT]\n";
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    if (const std::string why = WhyNoDesktop(); !why.empty()) {
        std::cout << "SKIP: " << why << "\n";
        return 77;  // CTest's skip
    }
    const fs::path transcript = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "tileroots-orca.txt";
    try {
        Desktop desktop(transcript.string() + ".log");
        try {
            playByEar(argv[1], desktop, transcript);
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
