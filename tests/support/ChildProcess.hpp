#pragma once
// A child process of a test (the real executable, most often) with its standard output and
// error read through one pipe. Every wait is bounded; the destructor kills a child that is
// still running.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

inline constexpr int kTimeoutMs = 30000;  // generous: sanitizer builds start slowly

// A child process with its standard output and error in one pipe.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args) {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        EXPECT_EQ(rc, 0) << "cannot start " << args[0];
        if (rc != 0) pid_ = -1;
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }

    // Reads until the output holds a full line; false on time-out or end of output.
    bool WaitForLine() { return WaitForOutput("\n"); }
    // Reads until the output holds `text`; false on time-out or end of output.
    bool WaitForOutput(const std::string& text) {
        while (output_.find(text) == std::string::npos)
            if (!ReadSome()) return false;
        return true;
    }
    // Reads to the end of the output (the child has exited), then collects its status.
    int WaitForExit() {
        while (ReadSome()) {
        }
        int status = 0;
        if (!eof_) return -1;  // timed out: the destructor kills it
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    const std::string& Output() const { return output_; }

private:
    bool ReadSome() {
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, kTimeoutMs) <= 0) return false;
        char buffer[4096];
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool eof_ = false;
    std::string output_;
};

}  // namespace testsupport
