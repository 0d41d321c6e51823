// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/orca_log.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <utility>

namespace session {

// Makes a pseudo-terminal that serves as a log file and turns what is written to it into spoken
// texts. The constructor opens both ends and starts the reader thread; there read() cuts the bytes
// into lines and take() picks out speech, application names and panel renames. The results pass to
// the callers' thread under one mutex, and next() also waits on a condition variable. A text
// leaves the queue once next() returns it, but stays in the transcript.
OrcaLog::OrcaLog(const std::filesystem::path& copy) : copy_(copy, std::ios::binary)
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

OrcaLog::~OrcaLog()
{
    // The flag comes first, as the reader loops until it is set; poll's 100 ms limit lets it
    // notice even when the log is silent. Only after the join may the descriptors it uses be
    // closed.
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
}

std::optional<std::string> OrcaLog::next(Clock::duration timeout)
{
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so a text queued earlier is returned at once.
    if (!arrived_.wait_for(lock, timeout, [this] { return !spoken_.empty(); }))
        return std::nullopt;
    std::string text = spoken_.front();
    spoken_.pop_front();
    return text;
}

std::vector<std::string> OrcaLog::transcript()
{
    std::lock_guard lock(mutex_);
    return all_;
}

int OrcaLog::panelRenames()
{
    std::lock_guard lock(mutex_);
    return panelRenames_;
}

std::set<std::string> OrcaLog::applications()
{
    std::lock_guard lock(mutex_);
    return applications_;
}

void OrcaLog::read()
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
        // A read can end mid-line: after "ab\ncd" take() gets "ab", and "cd" waits for its
        // newline.
        for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1))
            take(pending.substr(0, eol));
    }
}

/// Keeps the text of a line like "12:00:00.000000 - SPEECH OUTPUT: '7 au carré.'{'established': False}"
/// (Orca 43) or "... SPEECH OUTPUT: '7 au carré.' {'established': False, 'family': {...}}" (Orca 48),
/// the applications it names and the panels' name changes.
void OrcaLog::take(const std::string& line)
{
    static const std::regex renamed("property-change:accessible-name for \\[label \\| (Case [0-9]|Brique)");
    if (std::regex_search(line, renamed)) {
        std::lock_guard lock(mutex_);
        ++panelRenames_;
    }
    // An application as Orca 43 names it, "[application | NAME]", and as Orca 48 does, "application: 'NAME'".
    for (const auto& [opening, closing] : {std::pair<std::string, char>{"[application | ", ']'},
                                           std::pair<std::string, char>{"application: '", '\''}}) {
        for (auto at = line.find(opening); at != std::string::npos; at = line.find(opening, at + 1)) {
            const auto from = at + opening.size();
            const auto to = line.find(closing, from);
            if (to != std::string::npos) {
                std::lock_guard lock(mutex_);
                applications_.insert(line.substr(from, to - from));
            }
        }
    }
    static const std::string tag = "SPEECH OUTPUT: '";
    const auto at = line.find(tag);
    if (at == std::string::npos)
        return;
    const auto from = at + tag.size();
    // The voice follows the text: "'...'{'established': False}" in Orca 43, "'...' {'established':
    // False, 'family': {...}}" in Orca 48, whose voice holds braces of its own.
    auto voice = line.find("{'established'", from);
    if (voice == std::string::npos)
        voice = line.rfind('{');
    if (voice == std::string::npos)
        return;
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

} // namespace session
