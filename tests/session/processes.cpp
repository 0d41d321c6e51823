// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/processes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace session {

namespace fs = std::filesystem;

// Starts programs in one process group and clears that group when the session ends. The
// constructor makes the caller a group of its own, which later children inherit; GroupMembers()
// finds the members in /proc, leaving out the caller and zombies. The destructor first ends the
// listed processes one by one, then uses that search for descendants nobody listed.
std::vector<pid_t> GroupMembers()
{
    std::vector<pid_t> members;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command name stands in parentheses and may itself hold spaces or ")", so parsing
        // starts after the last one: "42 (a) b) S 1 40" leaves " S 1 40".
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

Processes::Processes()
{
    setpgid(0, 0);
}

Processes::~Processes()
{
    for (auto it = started_.rbegin(); it != started_.rend(); ++it)
        end(it->pid, it->stopSignal);
    for (pid_t pid : GroupMembers())
        kill(pid, SIGTERM);
    const auto deadline = Clock::now() + 5s;
    while (!GroupMembers().empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    for (pid_t pid : GroupMembers())
        kill(pid, SIGKILL);
}

void Processes::start(const std::vector<std::string>& argv, const fs::path& log, int keepFd, int stopSignal)
{
    const pid_t pid = fork();
    if (pid < 0)
        throw Failure("cannot start " + argv[0]);
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        // Otherwise the program would hold the session's own files and terminals open.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                close(fd);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        // _exit skips the exit handlers and buffered output that fork copied from the parent.
        _exit(127);
    }
    started_.push_back({pid, stopSignal});
}

void Processes::end(pid_t pid, int stopSignal)
{
    // Zero means a child still running. -1, for a PID that is not a child, also returns here
    // without a signal.
    if (waitpid(pid, nullptr, WNOHANG) != 0)
        return;  // already ended, and now reaped
    kill(pid, stopSignal);
    int status = 0;
    if (!xharness::WaitForExit(pid, status, 5s))
        xharness::Kill(pid);
}

} // namespace session
