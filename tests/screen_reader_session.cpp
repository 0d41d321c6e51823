// SPDX-License-Identifier: GPL-3.0-or-later
// The game played by ear through a real screen reader, as a blind player plays it. A private desktop
// session is started: Xvfb, a D-Bus session bus, the accessibility bus (at-spi2-core's bus launcher),
// openbox, speech-dispatcher speaking with espeak-ng into a file, and Orca with settings of its own and
// its debug log, where every text it speaks is a "SPEECH OUTPUT" line. Then the real program plays one
// game by keys, deciding only from what Orca said: it hears each brick's formula and the square under
// it, steers by ear to the panel that shows the formula's value and drops the brick there for a hit,
// then misses on purpose through the warning to the loss. Every sentence heard is checked against
// what a player must hear, and nothing else may be said during the game.
//
// usage: screen_reader_session PROGRAM [TRANSCRIPT]
//   TRANSCRIPT receives what Orca said, one line each; Orca's whole debug log goes beside it (.log).
#include "tests/xharness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using xharness::Clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

/// Why the session failed.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Waits for `ready` to hold, looking again every 20 ms; fails with `what` after `timeout`.
template <typename Ready>
void waitFor(const std::string& what, Clock::duration timeout, Ready ready)
{
    const auto deadline = Clock::now() + timeout;
    while (!ready()) {
        if (Clock::now() > deadline)
            throw Failure(what + " did not happen within " +
                          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s");
        std::this_thread::sleep_for(20ms);
    }
}

/// The processes of the session's own process group, but the harness: what the session's programs
/// started in turn (the accessibility bus's daemon and registry, the speech modules) is among them.
std::vector<pid_t> groupMembers()
{
    std::vector<pid_t> members;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0, pgrp = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) != 3)
            continue;
        const pid_t pid = std::stoi(name);
        if (pgrp == getpgrp() && pid != getpid() && state != 'Z')
            members.push_back(pid);
    }
    return members;
}

/// The session's processes: each started here with its output in a log file, and each ended here by
/// its PID (SIGTERM, then SIGKILL), in the reverse order; then whatever they started.
class Processes {
public:
    Processes() { setpgid(0, 0); }
    Processes(const Processes&) = delete;
    Processes& operator=(const Processes&) = delete;
    ~Processes()
    {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it)
            end(*it);
        for (pid_t pid : groupMembers())
            kill(pid, SIGTERM);
        const auto deadline = Clock::now() + 5s;
        while (!groupMembers().empty() && Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        for (pid_t pid : groupMembers())
            kill(pid, SIGKILL);
    }

    /// Starts `argv` with its output in `log`; `keepFd` stays open in the child.
    void start(const std::vector<std::string>& argv, const fs::path& log, int keepFd = -1)
    {
        const pid_t pid = fork();
        if (pid < 0)
            throw Failure("cannot start " + argv[0]);
        if (pid == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keepFd)
                    close(fd);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
            _exit(127);
        }
        started_.push_back(pid);
    }

    /// Takes `pid`, started elsewhere, to be ended with the others.
    void adopt(pid_t pid) { started_.push_back(pid); }

    /// Ends `pid`: SIGTERM, and SIGKILL if it is still there 5 s later.
    static void end(pid_t pid)
    {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;  // already ended, and now reaped
        kill(pid, SIGTERM);
        int status = 0;
        if (!xharness::WaitForExit(pid, status, 5s))
            xharness::Kill(pid);
    }

private:
    std::vector<pid_t> started_;
};

/// What Orca said, read from its debug log as the lines are written. Orca writes the log to a terminal
/// of ours: Python flushes a terminal at each line, where a file would be written 8 KiB at a time.
class OrcaLog {
public:
    explicit OrcaLog(const fs::path& copy) : copy_(copy, std::ios::binary)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            throw Failure("no terminal for Orca's log");
        terminal_ = ptsname(master_);
        // Held open so that the terminal lives until the end, in raw mode so that lines pass unchanged.
        slave_ = open(terminal_.c_str(), O_RDWR | O_NOCTTY);
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        reader_ = std::thread([this] { read(); });
    }
    ~OrcaLog()
    {
        stop_ = true;
        reader_.join();
        close(slave_);
        close(master_);
    }
    /// The terminal to give Orca as its debug file.
    const std::string& terminal() const { return terminal_; }

    /// The next text Orca spoke, in order; nullopt if none comes within `timeout`.
    std::optional<std::string> next(Clock::duration timeout)
    {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [this] { return !spoken_.empty(); }))
            return std::nullopt;
        std::string text = spoken_.front();
        spoken_.pop_front();
        return text;
    }

    /// Everything Orca said so far, in order.
    std::vector<std::string> transcript()
    {
        std::lock_guard lock(mutex_);
        return all_;
    }

private:
    void read()
    {
        std::string pending;
        char buf[65536];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            copy_.write(buf, n);
            copy_.flush();
            pending.append(buf, static_cast<std::size_t>(n));
            for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1))
                take(pending.substr(0, eol));
        }
    }

    /// Keeps the text of a line like "12:00:00.000000 - SPEECH OUTPUT: '7 au carré.'{'established': False}".
    void take(const std::string& line)
    {
        static const std::string tag = "SPEECH OUTPUT: '";
        const auto at = line.find(tag);
        const auto voice = line.rfind('{');
        if (at == std::string::npos || voice == std::string::npos)
            return;
        const auto from = at + tag.size();
        const auto to = line.rfind('\'', voice);
        if (to == std::string::npos || to < from)
            return;
        std::string text = line.substr(from, to - from);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        std::lock_guard lock(mutex_);
        spoken_.push_back(text);
        all_.push_back(text);
        arrived_.notify_all();
    }

    std::ofstream copy_;
    int master_ = -1, slave_ = -1;
    std::string terminal_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> spoken_;
    std::vector<std::string> all_;
};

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
        static const std::regex brick(R"((\d+) au carré\. Case 3 : (\d+)\.?)");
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
            static const std::regex panel(R"(Case (\d) : (\d+)\.?)");
            const std::smatch m = expect("the square under the brick after a step", panel, 5s);
            if (std::stoi(m[1]) != column_)
                throw Failure("after a step to column " + std::to_string(column_) + " Orca said \"" + heard_ + "\"");
            squares_[column_] = std::stoi(m[2]);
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
        static const std::regex outcome(R"(Juste ! Score : (\d+)\. (\d+) au carré\. Case 3 : (\d+)\.?)");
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
        const std::string count = misses_ == 1 ? "1 erreur" : std::to_string(misses_) + " erreurs";
        if (misses_ == 10) {
            if (said != "Raté ! 10 erreurs. Perdu !" && said != "Raté ! 10 erreurs. Perdu !.")
                throw Failure("the tenth miss was told as \"" + said + "\"");
            return;
        }
        const std::string warning = misses_ == 9 ? "Vous n'avez plus le droit à l'erreur ! " : "";
        const std::regex outcome("Raté ! " + count + "\\. " + warning + R"((\d+) au carré\. Case 3 : (\d+)\.?)");
        std::smatch m;
        if (!std::regex_match(said, m, outcome))
            throw Failure("miss " + std::to_string(misses_) + " was told as \"" + said + "\"");
        heardBrick(m, 1);
    }

    int steps() const { return steps_; }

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
};

/// Whether the window manager has announced itself on the screen's root window.
bool windowManagerRuns(Display* dpy)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       count == 1;
    if (data)
        XFree(data);
    return found;
}

/// Whether `name` has an owner on the session bus.
bool nameOwned(const std::string& name)
{
    const std::string command = "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                "org.freedesktop.DBus.NameHasOwner string:" + name + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    std::string reply;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        reply += buf;
    pclose(p);
    return reply.find("boolean true") != std::string::npos;
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

void playByEar(const std::string& program, const fs::path& transcriptPath, const fs::path& home,
               const fs::path& runtime, const fs::path& logs, const fs::path& sound);

/// Sets up the private session, plays the game by ear in it and checks what was said.
void run(const std::string& program, const fs::path& transcriptPath)
{
    // Everything private: a home, XDG folders and buses of this session's own.
    char rootTemplate[] = "/tmp/tileroots-orca-XXXXXX";
    if (!mkdtemp(rootTemplate))
        throw Failure("no temporary folder");
    const fs::path root = rootTemplate;
    const struct Remove {
        fs::path path;
        ~Remove() { fs::remove_all(path); }
    } removeRoot{root};
    const fs::path home = root / "home", runtime = root / "runtime", logs = root / "logs";
    const fs::path sound = root / "speech.raw";
    for (const fs::path& dir : {home, runtime, logs})
        fs::create_directories(dir);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const char* name : {"LANGUAGE", "LC_ALL", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                             "QT_ACCESSIBILITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SPEECHD_ADDRESS"})
        unsetenv(name);
    // Sound goes to a file: ALSA's default device writes the raw samples there.
    writeFile(home / ".asoundrc",
              "pcm.!default { type file; slave.pcm \"null\"; file \"" + sound.string() + "\"; format \"raw\" }\n");
    writeFile(home / ".config/speech-dispatcher/speechd.conf",
              "Include \"/etc/speech-dispatcher/speechd.conf\"\nAudioOutputMethod \"alsa\"\nDefaultModule espeak-ng\n");

    try {
        playByEar(program, transcriptPath, home, runtime, logs, sound);
    } catch (const Failure&) {
        // What each program wrote, kept beside the transcript for the post-mortem.
        const fs::path kept = transcriptPath.string() + ".programs";
        fs::remove_all(kept);
        fs::copy(logs, kept);
        throw;
    }
}

/// Plays one game by ear in the private session prepared in `home` and `runtime`; programs log to `logs`.
void playByEar(const std::string& program, const fs::path& transcriptPath, const fs::path& home,
               const fs::path& runtime, const fs::path& logs, const fs::path& sound)
{
    const fs::path gameErrors = logs / "tileroots.log";
    // Declared in this order, the session ends in the reverse one: the programs, then the X server,
    // then the reading of Orca's log.
    OrcaLog orca(transcriptPath.string() + ".log");
    const auto xvfb = xharness::Xvfb::start();
    if (!xvfb)
        throw Failure("Xvfb did not start");
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(xvfb->display().c_str()), XCloseDisplay);
    Display* dpy = display.get();
    if (!dpy)
        throw Failure("cannot open " + xvfb->display());
    Processes processes;

    int addressPipe[2];
    if (pipe(addressPipe) != 0)
        throw Failure("no pipe");
    processes.start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + (runtime / "bus").string(),
                     "--print-address=" + std::to_string(addressPipe[1])},
                    logs / "dbus.log", addressPipe[1]);
    close(addressPipe[1]);
    const std::optional<std::string> address = xharness::ReadLine(addressPipe[0], 20s);
    close(addressPipe[0]);
    if (!address || address->empty())
        throw Failure("the D-Bus session bus gave no address");
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

    processes.start({AT_SPI_BUS_LAUNCHER, "--launch-immediately"}, logs / "at-spi.log");
    waitFor("the accessibility bus's start", 20s, [] { return nameOwned("org.a11y.Bus"); });
    processes.start({"openbox", "--sm-disable"}, logs / "openbox.log");
    waitFor("the window manager's start", 20s, [dpy] { return windowManagerRuns(dpy); });
    processes.start({"speech-dispatcher", "--run-single", "--timeout", "0"}, logs / "speechd.log");
    waitFor("speech-dispatcher's start", 20s, [&] { return fs::exists(runtime / "speech-dispatcher/speechd.sock"); });
    processes.start({"orca", "--user-prefs", (home / "orca").string(), "--debug-file", orca.terminal()},
                    logs / "orca.log");

    Keyboard keys(dpy);
    Player player(orca, keys);
    static const std::regex anything(".*");
    player.expect("\"Screen reader on.\"", std::regex("Screen reader on\\."), 60s, &anything);

    const int errorsFd = open(gameErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t game = xharness::Spawn(program, {}, xvfb->display(), errorsFd, errorsFd);
    close(errorsFd);
    processes.adopt(game);
    // The window opens, the window manager activates it, and its first button takes the focus.
    player.expect("the focused \"Nouvelle partie\"", std::regex("Nouvelle partie.*"), 30s, &anything);
    const auto soundBefore = fs::exists(sound) ? fs::file_size(sound) : 0;

    player.newGame();
    player.hit();
    for (int i = 0; i < 10; ++i)
        player.miss();
    // After the loss the window has the focus; Tab enters the order at "Nouvelle partie".
    keys.press("Tab");
    static const std::regex tabEcho("tab");
    player.expect("\"Nouvelle partie\" after Tab", std::regex("Nouvelle partie.*"), 10s, &tabEcho);

    const std::vector<std::string> said = orca.transcript();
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
    const auto soundAfter = fs::exists(sound) ? fs::file_size(sound) : 0;
    if (soundAfter <= soundBefore)
        throw Failure("espeak-ng made no sound of the game's sentences");

    std::ofstream transcript(transcriptPath);
    for (const std::string& s : said)
        transcript << s << '\n';
    std::cout << "Orca said, from its start through one game (" << player.steps() << " steps of the brick):\n";
    for (const std::string& s : said)
        std::cout << "  " << s << '\n';
    std::cout << "espeak-ng wrote " << (soundAfter - soundBefore) << " bytes of sound during the game\n";

    if (const Window win = xharness::FindWindow(dpy, "TILEROOTS"))
        xharness::SendDeleteWindow(dpy, win);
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
    const fs::path transcript = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "tileroots-orca.txt";
    try {
        run(argv[1], transcript);
        return 0;
    } catch (const Failure& f) {
        std::cerr << "FAIL: " << f.what() << "\nOrca's debug log: " << transcript.string() << ".log\n";
        return 1;
    }
}
