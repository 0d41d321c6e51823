// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/desktop.h"

#include <X11/Xatom.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace session {

namespace fs = std::filesystem;

namespace {

/// Whether `command`, run by the shell with no output, succeeds.
bool succeeds(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

/// The command that runs a program in a process namespace of its own (with /proc showing only that
/// namespace), as root or, for anyone else, in a user namespace of its own too; the program is killed
/// when unshare is.
std::vector<std::string> isolation()
{
    std::vector<std::string> command{"unshare"};
    if (geteuid() != 0)
        command.insert(command.end(), {"--user", "--map-root-user"});
    command.insert(command.end(), {"--pid", "--fork", "--mount-proc", "--kill-child"});
    return command;
}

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

} // namespace

std::string WhyNoDesktop()
{
    for (const char* program :
         {"Xvfb", "dbus-daemon", "dbus-send", "openbox", "speech-dispatcher", "orca", "unshare", "pgrep", "python3"})
        if (!succeeds(std::string("command -v ") + program))
            return std::string(program) + " is not installed";
    if (std::string(AT_SPI_BUS_LAUNCHER).empty() || access(AT_SPI_BUS_LAUNCHER, X_OK) != 0)
        return "at-spi-bus-launcher (at-spi2-core) is not installed";
    std::string probe;
    for (const std::string& arg : isolation())
        probe += arg + " ";
    if (!succeeds(probe + "true"))
        return "no process namespace can be made here (" + probe + "true failed)";
    return {};
}

Desktop::Desktop(const fs::path& orcaLogCopy, int brailleCells)
{
    // Everything private: a home, XDG folders and buses of this session's own.
    char rootTemplate[] = "/tmp/tileroots-orca-XXXXXX";
    if (!mkdtemp(rootTemplate))
        throw Failure("no temporary folder");
    root_.path = rootTemplate;
    home_ = root_.path / "home";
    runtime_ = root_.path / "runtime";
    logs_ = root_.path / "logs";
    sound_ = root_.path / "speech.raw";
    for (const fs::path& dir : {home_, runtime_, logs_})
        fs::create_directories(dir);
    fs::permissions(runtime_, fs::perms::owner_all);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ / ".cache").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const char* name : {"LANGUAGE", "LC_ALL", "AT_SPI_BUS_ADDRESS", "BRLAPI_HOST", "BRLAPI_AUTH", "XDG_VTNR", "WINDOWPATH", "NO_AT_BRIDGE", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                             "QT_ACCESSIBILITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SPEECHD_ADDRESS"})
        unsetenv(name);
    // Sound goes to a file: ALSA's default device writes the raw samples there.
    writeFile(home_ / ".asoundrc",
              "pcm.!default { type file; slave.pcm \"null\"; file \"" + sound_.string() + "\"; format \"raw\" }\n");
    writeFile(home_ / ".config/speech-dispatcher/speechd.conf",
              "Include \"/etc/speech-dispatcher/speechd.conf\"\nAudioOutputMethod \"alsa\"\nDefaultModule espeak-ng\n");

    // Made in this order, the session ends in the reverse one: the programs, then the X server, then
    // the reading of Orca's log.
    orca_ = std::make_unique<OrcaLog>(orcaLogCopy);
    if (auto started = xharness::Xvfb::start())
        xvfb_.emplace(std::move(*started));
    else
        throw Failure("Xvfb did not start");
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    x_.reset(XOpenDisplay(xvfb_->display().c_str()));
    if (!x_)
        throw Failure("cannot open " + xvfb_->display());
    processes_ = std::make_unique<Processes>();

    int addressPipe[2];
    if (pipe(addressPipe) != 0)
        throw Failure("no pipe");
    processes_->start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + (runtime_ / "bus").string(),
                       "--print-address=" + std::to_string(addressPipe[1])},
                      logs_ / "dbus.log", addressPipe[1]);
    close(addressPipe[1]);
    const std::optional<std::string> address = xharness::ReadLine(addressPipe[0], 20s);
    close(addressPipe[0]);
    if (!address || address->empty())
        throw Failure("the D-Bus session bus gave no address");
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);

    processes_->start({AT_SPI_BUS_LAUNCHER, "--launch-immediately"}, logs_ / "at-spi.log");
    waitFor("the accessibility bus's start", 20s, [] { return nameOwned("org.a11y.Bus"); });
    Display* dpy = x_.get();
    processes_->start({"openbox", "--sm-disable"}, logs_ / "openbox.log");
    waitFor("the window manager's start", 20s, [dpy] { return windowManagerRuns(dpy); });
    processes_->start({"speech-dispatcher", "--run-single", "--timeout", "0"}, logs_ / "speechd.log");
    waitFor("speech-dispatcher's start", 20s, [&] { return fs::exists(runtime_ / "speech-dispatcher/speechd.sock"); });

    if (brailleCells > 0) {
        braille_ = std::make_unique<BrailleDisplay>(*processes_, root_.path / "braille", brailleCells);
        for (const auto& [name, value] : braille_->clientEnvironment())
            setenv(name.c_str(), value.c_str(), 1);
    }

    // Another screen reader of the same user, as a player who uses Orca has running: a process that
    // Orca's own check (pgrep -x orca for this user) finds. Ours must start beside it all the same.
    processes_->start({"python3", "-c",
                       "import ctypes, time\n"
                       "ctypes.CDLL(None).prctl(15, b'orca', 0, 0, 0)\n"
                       "time.sleep(3600)\n"},
                      logs_ / "other-orca.log");
    waitFor("the other screen reader's start", 20s,
            [] { return succeeds("pgrep -u " + std::to_string(getuid()) + " -x orca"); });
    // Orca in a process namespace of its own, where it sees no other Orca of the same user: it would
    // refuse to start beside one. It ends with the namespace, when unshare is killed.
    std::vector<std::string> orcaCommand = isolation();
    for (const std::string& arg : {std::string("orca"), std::string("--user-prefs"), (home_ / "orca").string(),
                                   std::string("--debug-file"), orca_->terminal()})
        orcaCommand.push_back(arg);
    processes_->start(orcaCommand, logs_ / "orca.log", -1, SIGKILL);
}

Desktop::~Desktop()
{
    // The programs (the braille display unplugged first, for brltty to end), then the X server, then
    // the reading of Orca's log; the folder last.
    if (braille_)
        braille_->unplug();
    processes_.reset();
    braille_.reset();
    x_.reset();
    xvfb_.reset();
    orca_.reset();
}

Desktop::Scratch::~Scratch()
{
    std::error_code ignored;
    if (!path.empty())
        fs::remove_all(path, ignored);
}

std::uintmax_t Desktop::soundBytes() const
{
    return fs::exists(sound_) ? fs::file_size(sound_) : 0;
}

void Desktop::keepLogs(const fs::path& kept) const
{
    std::error_code ignored;
    fs::remove_all(kept, ignored);
    fs::copy(logs_, kept, ignored);
}

} // namespace session
