#pragma once
// Child processes started from an argument list, without a shell: every argument reaches
// the child exactly as given. The child starts with an empty signal mask and the default
// handling of SIGPIPE and SIGTERM (whatever this process ignores or blocks), and with
// only the standard input, output and error descriptors of this process. Its environment
// is this process's, with the given NAME=value entries added or replacing theirs: a
// secret passed there stays out of the command line, which every local user can read.
//
// With Output::Capture the child's standard output and error go to one pipe that this
// process reads with ReadOutput (from one thread at a time); otherwise it shares them.
//
// One thread may wait for a child while another kills it or reads its output. A child
// must be waited for (Wait, or TryWait until it reports the exit) to be reaped;
// dropping the handle leaves it running (and closes the read end of its output).
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::process {

struct ExitStatus {
    enum class Kind { Exited, Signaled };
    Kind kind = Kind::Exited;
    int value = 0;  // exit code or signal number

    bool Success() const { return kind == Kind::Exited && value == 0; }
    // "exit 3", "signal Terminated".
    std::string Text() const;

    static ExitStatus FromWaitStatus(int status);
};

// The processor time a reaped child used.
struct CpuTime {
    double userSeconds = 0;
    double systemSeconds = 0;
};

struct StartResult;

enum class Output { Inherit, Capture };
enum class ReadStatus { Data, TimedOut, Ended };

class Process {
public:
    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    // Starts `program` (a path; no search along PATH) with `arguments` after argv[0],
    // which is the program path itself.
    static StartResult Start(const std::string& program, const std::vector<std::string>& arguments,
                             Output output = Output::Inherit, const std::vector<std::string>& environment = {});

    bool Valid() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Blocks until the child ends; none when it cannot be waited for (already reaped
    // elsewhere). Once collected, the exit is remembered and returned again.
    std::optional<ExitStatus> Wait();
    // The exit when the child has ended, none while it runs.
    std::optional<ExitStatus> TryWait();
    // Sends a signal; false when it could not be sent or the child was already reaped
    // (its pid may belong to another process by then).
    bool Kill(int signal);
    // The processor time of the child once reaped, none before.
    std::optional<CpuTime> Usage() const;

    // Captured output: appends what the child has written, waiting up to `timeout` for
    // the first bytes. Ended once every writer closed the pipe (or nothing is captured).
    ReadStatus ReadOutput(std::string& into, std::chrono::milliseconds timeout);

private:
    Process(pid_t pid, int output) : pid_(pid), output_(output) {}
    std::optional<ExitStatus> Collect(int options);

    pid_t pid_ = -1;
    int output_ = -1;  // read end of the captured output
    std::atomic<bool> reaped_{false};
    ExitStatus exit_;  // valid once reaped_ is set
    CpuTime usage_;    // valid once reaped_ is set
};

struct StartResult {
    Process process;      // Valid() only on success
    int error = 0;        // errno value of the failure
    std::string message;  // e.g. "cannot start /x/y: No such file or directory"

    bool Ok() const { return error == 0; }
};

// Whether a file (not a folder) exists at the path.
bool FileExists(const std::filesystem::path& path);

}  // namespace engine::process
