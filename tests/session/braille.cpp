// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/braille.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace session {

namespace fs = std::filesystem;

namespace {

/// Where BrlAPI's local sockets are, as Debian's brltty has them; a server's socket is named by its number.
const fs::path kSockets = "/var/lib/BrlAPI";

/// A number of BrlAPI's local sockets that no server uses now.
int freeSocketNumber()
{
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        const int number = 10000 + static_cast<int>(random() % 50000);
        if (!fs::exists(kSockets / std::to_string(number)) && !fs::exists(kSockets / ("." + std::to_string(number))))
            return number;
    }
    throw Failure("no free socket for brltty's BrlAPI in " + kSockets.string());
}

/// `bytes` read as UTF-8; a byte that is not UTF-8 stands for itself.
std::u32string decodeUtf8(const std::string& bytes)
{
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = extra ? b & (0x3F >> extra) : b;
        bool whole = i + extra < bytes.size();
        for (int k = 1; whole && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!whole) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

/// The string of a command line of the driver's protocol, such as Visual "7\XC2\XB2 : 49": what lies
/// between its quotes, its escapes undone.
std::string unquoted(const std::string& line)
{
    const auto from = line.find('"');
    const auto to = line.rfind('"');
    std::string out;
    if (from == std::string::npos || to <= from)
        return out;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (line[i] != '\\' || i + 1 >= to) {
            out += line[i];
            continue;
        }
        const char next = line[++i];
        if ((next == 'X' || next == 'x') && i + 2 < to) {
            out += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

} // namespace

std::string Utf8(const std::u32string& text)
{
    std::u32string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == U' ')
        trimmed.pop_back();
    std::string out;
    for (char32_t c : trimmed) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string WhyNoBraille()
{
    if (std::system("command -v brltty > /dev/null 2>&1") != 0)
        return "brltty is not installed";
    // Orca speaks to brltty through BrlAPI's Python binding, for the system's Python.
    if (std::system("/usr/bin/python3 -c 'import brlapi' > /dev/null 2>&1") != 0)
        return "BrlAPI's Python binding is not installed (python3-brlapi)";
    // A local socket, which a build without a network (a package's) reaches too.
    if (access(kSockets.c_str(), W_OK) != 0)
        return kSockets.string() + ", where BrlAPI's local sockets go, cannot be written";
    return {};
}

BrailleDisplay::BrailleDisplay(Processes& processes, const fs::path& folder, int cells) : cells_(cells)
{
    fs::create_directories(folder);
    // BrlAPI on a local socket of its own, open to whoever holds the session's key alone.
    socketNumber_ = freeSocketNumber();
    keyFile_ = (folder / "brlapi.key").string();
    {
        std::ofstream key(keyFile_, std::ios::binary);
        std::random_device random;
        for (int i = 0; i < 32; ++i)
            key.put(static_cast<char>(random()));
    }
    fs::permissions(keyFile_, fs::perms::owner_read | fs::perms::owner_write);
    // The display's socket in a short folder of its own: a socket's path has room for 107 bytes, which
    // a deep build folder (a package's) could pass.
    char shortFolder[] = "/tmp/tileroots-braille-XXXXXX";
    if (!mkdtemp(shortFolder))
        throw Failure("no folder for the braille display's socket in /tmp");
    socketFolder_ = shortFolder;
    const fs::path socketPath = socketFolder_ / "display.socket";
    // The virtual driver serves the display on a socket; no screen of brltty's own (the screen reader
    // is the only client), no speech, French braille as a French reader's display has it. brltty does
    // ends on SIGTERM once the display is unplugged, and takes its socket away. --stay-privileged by
    // its long name: its letter is -Z in brltty 6.5 (Debian 12) and -z in 6.7 (Debian 13), where -Z
    // takes a value and would swallow the next option.
    processes.start({"brltty", "-n", "-e", "-q", "--stay-privileged", "-f", "/dev/null", "-F", "/dev/null", "-W", folder.string(),
                     "-b", "vr", "-d", "server:" + socketPath.string(), "-x", "no", "-s", "no", "-t", "fr-2007",
                     "-A", "auth=keyfile:" + keyFile_ + ",host=:" + std::to_string(socketNumber_)},
                    folder / "brltty.log");
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    session::waitFor("brltty's virtual braille display socket", 20s, [&] {
        return ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    });
    press("cells " + std::to_string(cells));
    reader_ = std::thread([this] { read(); });
    // brltty shows its own line first ("no screen") once it knows the display's size.
    if (!waitFor(0, 20s, [](const BrailleLine&) { return true; }))
        throw Failure("brltty showed nothing on the braille display");
}

BrailleDisplay::~BrailleDisplay()
{
    unplug();
    // Left behind by a brltty that had to be killed.
    std::error_code ignored;
    fs::remove(kSockets / std::to_string(socketNumber_), ignored);
    fs::remove(kSockets / ("." + std::to_string(socketNumber_)), ignored);
    if (!socketFolder_.empty())
        fs::remove_all(socketFolder_, ignored);
}

void BrailleDisplay::unplug()
{
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
}

std::vector<std::pair<std::string, std::string>> BrailleDisplay::clientEnvironment() const
{
    // Orca enters BrlAPI's tty mode on the virtual terminal the session says it is on; brltty with no
    // screen driver shows the clients of the first.
    return {{"BRLAPI_HOST", ":" + std::to_string(socketNumber_)},
            {"BRLAPI_AUTH", "keyfile:" + keyFile_},
            {"XDG_VTNR", "1"}};
}

std::vector<BrailleLine> BrailleDisplay::lines()
{
    std::lock_guard lock(mutex_);
    return lines_;
}

BrailleLine BrailleDisplay::now()
{
    std::lock_guard lock(mutex_);
    return lines_.empty() ? BrailleLine{} : lines_.back();
}

std::optional<std::size_t> BrailleDisplay::waitFor(std::size_t from, Clock::duration timeout,
                                                   const std::function<bool(const BrailleLine&)>& matches)
{
    std::unique_lock lock(mutex_);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        for (std::size_t i = from; i < lines_.size(); ++i)
            if (matches(lines_[i]))
                return i;
        from = lines_.size();
        if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout && from == lines_.size())
            return std::nullopt;
    }
}

void BrailleDisplay::press(const std::string& command)
{
    const std::string line = command + "\n";
    if (::write(socket_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw Failure("the braille display could not send \"" + command + "\" to brltty");
}

void BrailleDisplay::read()
{
    std::string pending;
    char buf[4096];
    while (!stop_) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(socket_, buf, sizeof buf);
        if (n <= 0)
            break;
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1))
            take(pending.substr(0, eol));
    }
}

void BrailleDisplay::take(const std::string& raw)
{
    std::string line = raw;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // brltty sends the characters of a line, then its dots.
    if (line.rfind("Visual ", 0) == 0) {
        visual_ = decodeUtf8(unquoted(line));
        return;
    }
    if (line.rfind("Braille ", 0) != 0)
        return;
    BrailleLine shown{Clock::now(), visual_, {}};
    std::string cell;
    for (char c : unquoted(line) + "|") {
        if (c == '|') {
            shown.cells.push_back(cell);
            cell.clear();
        } else if (c >= '1' && c <= '8') {
            cell += c;
        }
    }
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(shown));
    arrived_.notify_all();
}

} // namespace session
