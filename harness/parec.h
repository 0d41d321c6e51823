// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace harness {

/// PulseAudio's recorder (parec) on a source, stereo at 48 kHz, as a child of the caller's own: its
/// samples are read from `out()`, and its end is this one's, whatever other recorders run beside it.
class Parec {
public:
    /// Records `source` (speakers.monitor) as `format` (s16le, float32le) in blocks of `latencyMs`.
    Parec(const std::string& source, const std::string& format, int latencyMs)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args = {"parec",         "--device=" + source, "--format=" + format,
                                         "--rate=48000",  "--channels=2",       "--latency-msec=" + std::to_string(latencyMs),
                                         "--raw"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (pid_ < 0)
            close(fds[0]);
        else
            out_ = fdopen(fds[0], "r");
    }
    ~Parec()
    {
        stop();
        if (out_)
            std::fclose(out_);
    }
    Parec(const Parec&) = delete;
    Parec& operator=(const Parec&) = delete;

    /// Where its samples come; null where parec could not be started.
    FILE* out() const { return out_; }
    /// Ends it: reads from `out()` end once what it wrote is read.
    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

} // namespace harness
