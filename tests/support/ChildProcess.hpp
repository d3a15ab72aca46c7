#pragma once
// A child process of a test (the real executable, most often) with its standard output and
// error read through one pipe. Every wait is bounded; the destructor kills a child that is
// still running.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "engine/process/Process.hpp"

namespace testsupport {

inline constexpr int kTimeoutMs = 30000;  // generous: sanitizer builds start slowly

// A child process with its standard output and error in one pipe.
class ChildProcess {
public:
    // args[0] is the program's path.
    explicit ChildProcess(std::vector<std::string> args) {
        const std::string program = args.at(0);
        args.erase(args.begin());
        auto started = engine::process::Process::Start(program, args, engine::process::Output::Capture);
        EXPECT_TRUE(started.Ok()) << started.message;
        process_ = std::move(started.process);
    }
    ~ChildProcess() {
        if (process_.Valid() && !process_.TryWait()) {
            process_.Kill(SIGKILL);
            process_.Wait();
        }
    }

    // Reads until the output holds a full line; false on time-out or end of output.
    bool WaitForLine() { return WaitForOutput("\n"); }
    // Reads until the output holds `text`; false on time-out or end of output.
    bool WaitForOutput(const std::string& text) {
        while (output_.find(text) == std::string::npos)
            if (!ReadSome()) return false;
        return true;
    }
    // Reads until the output holds `text` `count` times; false on time-out or end of output.
    bool WaitForOccurrences(const std::string& text, int count) {
        while (Occurrences(text) < count)
            if (!ReadSome()) return false;
        return true;
    }
    int Occurrences(const std::string& text) const {
        int n = 0;
        for (std::size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + text.size()))
            ++n;
        return n;
    }
    // Reads to the end of the output (the child has exited), then collects its status.
    int WaitForExit() {
        while (ReadSome()) {}
        if (!ended_) return -1;  // timed out: the destructor kills it
        const auto exit = process_.Wait();
        if (!exit) return -1;
        return exit->kind == engine::process::ExitStatus::Kind::Exited ? exit->value : 128 + exit->value;
    }
    // The same for a child that may stay silent longer than one wait (a client whose
    // script waits on the world, a bot whose step waits on the servers): up to `waits`
    // waits of silence in all.
    int WaitForExit(int waits) {
        int status = -1;
        for (int i = 0; i < waits && status == -1 && !ended_; ++i) status = WaitForExit();
        return status;
    }
    void Signal(int signal) { process_.Kill(signal); }
    pid_t Pid() const { return process_.Pid(); }
    const std::string& Output() const { return output_; }

private:
    bool ReadSome() {
        const auto status = process_.ReadOutput(output_, std::chrono::milliseconds(kTimeoutMs));
        ended_ = ended_ || status == engine::process::ReadStatus::Ended;
        return status == engine::process::ReadStatus::Data;
    }

    engine::process::Process process_;
    bool ended_ = false;
    std::string output_;
};

}  // namespace testsupport
