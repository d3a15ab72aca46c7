/*
 * Launches child programs through posix_spawn and keeps a handle made of a pid and, when output is
 * captured, the read end of a pipe. Start prepares arguments, environment, signal state and
 * descriptors, then returns either that handle or an errno value with a message. Wait and TryWait
 * both go through Collect, which stores the exit and the processor time before it sets reaped_.
 * Kill and Usage consult that same flag.
 */
#include "engine/process/Process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <utility>

extern char** environ;

namespace engine::process {
namespace {

// Owners of the spawn attribute objects, so that every exit path destroys them.
struct SpawnAttributes {
    posix_spawnattr_t value;
    // value is declared first, so it exists when this initializer passes it to the init call; a
    // failed init leaves nothing to destroy.
    bool ready = posix_spawnattr_init(&value) == 0;
    ~SpawnAttributes() {
        if (ready) posix_spawnattr_destroy(&value);
    }
};
struct FileActions {
    posix_spawn_file_actions_t value;
    bool ready = posix_spawn_file_actions_init(&value) == 0;
    ~FileActions() {
        if (ready) posix_spawn_file_actions_destroy(&value);
    }
};

StartResult Failure(const std::string& program, int error) {
    StartResult result;
    result.error = error;
    result.message = "cannot start " + program + ": " + std::strerror(error);
    return result;
}

}  // namespace

std::string ExitStatus::Text() const {
    if (kind == Kind::Exited) return "exit " + std::to_string(value);
    const char* name = sigdescr_np(value);
    return name != nullptr ? std::string("signal ") + name : "signal " + std::to_string(value);
}

// With Linux's encoding, status 0x0300 becomes exit 3 and 0x000F becomes signal 15.
ExitStatus ExitStatus::FromWaitStatus(int status) {
    if (WIFSIGNALED(status)) return {Kind::Signaled, WTERMSIG(status)};
    return {Kind::Exited, WIFEXITED(status) ? WEXITSTATUS(status) : status};
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      reaped_(other.reaped_.load()),
      exit_(other.exit_),
      usage_(other.usage_) {}

Process& Process::operator=(Process&& other) noexcept {
    // Without this test a self-move would close output_ and go on using the dead descriptor
    // number.
    if (this != &other) {
        if (output_ >= 0) ::close(output_);
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
        reaped_.store(other.reaped_.load());
        exit_ = other.exit_;
        usage_ = other.usage_;
    }
    return *this;
}

Process::~Process() {
    if (output_ >= 0) ::close(output_);
}

StartResult Process::Start(const std::string& program, const std::vector<std::string>& arguments, Output output,
                           const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    // The two extra slots are for argv[0] and the closing null pointer.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // This process's environment without the names given, then the given entries.
    std::vector<char*> envp;
    // The '=' test makes the whole name count: a given "PATH=/opt" replaces "PATH=/bin", while a
    // given "PATHEXT=x" does not, as its fifth character is 'E'.
    const auto replaced = [&](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        return std::any_of(environment.begin(), environment.end(), [&](const std::string& given) {
            return given.size() > name.size() && given.compare(0, name.size(), name) == 0 && given[name.size()] == '=';
        });
    };
    // The entries are borrowed, not copied, so no other thread may change the environment until
    // the spawn is done.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!replaced(*entry)) envp.push_back(*entry);
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    SpawnAttributes attributes;
    FileActions actions;
    if (!attributes.ready || !actions.ready) return Failure(program, ENOMEM);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    // These calls return the error number instead of setting errno. The first failure skips the
    // later steps and reaches the shared cleanup below.
    int rc = posix_spawnattr_setsigmask(&attributes.value, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes.value, &defaults);
    // Without these flags the spawn would ignore the mask and the default set stored above.
    if (rc == 0) rc = posix_spawnattr_setflags(&attributes.value, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    int pipe[2] = {-1, -1};
    if (rc == 0 && output == Output::Capture) {
        // Close-on-exec keeps the write end out of children started elsewhere at the same time;
        // one holding it would delay the end of output.
        if (::pipe2(pipe, O_CLOEXEC) != 0) return Failure(program, errno);
        // File actions run in the order they are added, so both copies exist before the closefrom
        // step closes the originals.
        rc = posix_spawn_file_actions_adddup2(&actions.value, pipe[1], STDOUT_FILENO);
        if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions.value, pipe[1], STDERR_FILENO);
    }
    // Sockets and files of this process that lack close-on-exec must not live on in
    // the child (a listening port, a connection the peer waits to see closed).
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions.value, 3);
    pid_t pid = -1;
    if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions.value, &attributes.value, argv.data(), envp.data());
    // Runs after a failed spawn too. While this copy stayed open, ReadOutput could never see the
    // end of the pipe.
    if (pipe[1] >= 0) ::close(pipe[1]);  // the child holds the write end now
    if (rc != 0) {
        if (pipe[0] >= 0) ::close(pipe[0]);
        return Failure(program, rc);
    }
    StartResult result;
    result.process = Process(pid, pipe[0]);
    return result;
}

// Until the child is reaped only one thread may be in here, since exit_ and usage_ are plain
// fields. The release store at the end publishes them to readers that load reaped_ with acquire.
std::optional<ExitStatus> Process::Collect(int options) {
    if (reaped_.load(std::memory_order_acquire)) return exit_;
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    pid_t rc;
    do {
        // wait4 also reports the resource usage of this one child, which is gone once it has been
        // reaped.
        rc = ::wait4(pid_, &status, options, &usage);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) return std::nullopt;  // 0: still running (WNOHANG); -1: not our child
    exit_ = ExitStatus::FromWaitStatus(status);
    usage_.userSeconds = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
    usage_.systemSeconds =
        static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
    reaped_.store(true, std::memory_order_release);
    return exit_;
}

// With captured output, the pipe must be drained meanwhile: a child that fills it blocks in its
// write and does not end.
std::optional<ExitStatus> Process::Wait() { return Collect(0); }

std::optional<ExitStatus> Process::TryWait() { return Collect(WNOHANG); }

bool Process::Kill(int signal) {
    // The pid test matters beyond an empty handle: kill with pid 0 signals the caller's own
    // process group, and with -1 nearly every process it may signal.
    if (pid_ <= 0 || reaped_.load(std::memory_order_acquire)) return false;
    return ::kill(pid_, signal) == 0;
}

std::optional<CpuTime> Process::Usage() const {
    if (!reaped_.load(std::memory_order_acquire)) return std::nullopt;
    return usage_;
}

ReadStatus Process::ReadOutput(std::string& into, std::chrono::milliseconds timeout) {
    if (output_ < 0) return ReadStatus::Ended;
    pollfd ready{output_, POLLIN, 0};
    int rc;
    do {
        // A negative timeout makes poll wait without limit.
        rc = ::poll(&ready, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return ReadStatus::TimedOut;
    char buffer[65536];
    ssize_t n;
    do {
        n = ::read(output_, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    // Zero bytes means that the write ends are closed; a read error is reported the same way.
    if (n <= 0) return ReadStatus::Ended;
    into.append(buffer, static_cast<std::size_t>(n));
    return ReadStatus::Data;
}

// Follows symbolic links, and answers false instead of throwing when the path cannot be examined.
bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace engine::process
