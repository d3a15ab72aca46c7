/*
 * Sends each line to the listeners and then either to the installed sink or through an spdlog
 * logger to the log file and the terminal. All of it shares one Console object, whose mutex covers
 * everything but the atomic reopen flag. A log rotation sets that flag with RequestReopen, and a
 * later ReopenIfRequested does the actual work of swapping the file's descriptor.
 */
#include "engine/base/LogConsole.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

namespace engine {
namespace {

// Writes the whole buffer, retrying after interruptions and partial writes.
void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // Any other error drops the rest of the line, as a failed log write has nowhere to be
        // reported.
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// One formatted line per write(2) on a descriptor: information to `infoFd`, the rest to
// `otherFd`. Locking is the console's own (null_mutex here).
class DescriptorSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    DescriptorSink(int infoFd, int otherFd) : infoFd_(infoFd), otherFd_(otherFd) {}
    void SetDescriptors(int infoFd, int otherFd) { infoFd_ = infoFd, otherFd_ = otherFd; }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        // spdlog's levels rise with severity, so info and below go to one descriptor, warnings and
        // errors to the other.
        const int fd = message.level <= spdlog::level::info ? infoFd_ : otherFd_;
        // A negative descriptor switches the sink off; the file sink is in this state while no
        // file is open.
        if (fd < 0) return;
        spdlog::memory_buf_t line;
        formatter_->format(message, line);
        WriteAll(fd, line.data(), line.size());
    }
    void flush_() override {}

private:
    int infoFd_;
    int otherFd_;
};

int OpenLogFile(const std::filesystem::path& path) {
    // O_APPEND puts each write at the file's current end, even when several processes share it,
    // and O_CLOEXEC keeps the descriptor out of programs started later.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

struct Console {
    std::mutex mutex;
    LogConsole::Sink sink;
    std::map<int, LogConsole::Listener> listeners;
    int lastListener = 0;
    std::shared_ptr<DescriptorSink> terminal = std::make_shared<DescriptorSink>(STDOUT_FILENO, STDERR_FILENO);
    std::shared_ptr<DescriptorSink> file = std::make_shared<DescriptorSink>(-1, -1);
    // The file first: a line seen on the terminal is in the file already.
    spdlog::logger logger{"console", {file, terminal}};
    std::filesystem::path filePath;
    int fileFd = -1;
    std::atomic<bool> reopen{false};

    Console() {
        // spdlog's own level filter lets everything through, so no severity is dropped here.
        logger.set_level(spdlog::level::trace);
        SetProcessName("zarvo");
    }
    void SetProcessName(const std::string& name) {
        std::string escaped;
        // The name becomes part of an spdlog pattern, where % starts a flag: "a%b" is passed as
        // "a%%b" and printed as "a%b".
        for (const char c : name) escaped += c == '%' ? std::string("%%") : std::string(1, c);
        logger.set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%Y-%m-%dT%H:%M:%S.%eZ " + escaped + " %v", spdlog::pattern_time_type::utc));
    }
    // Takes ownership of `fd` and closes the one held before; -1 just closes. Except in the
    // constructor's absence of a file, callers hold the mutex, so no line is written between the
    // close and the new descriptor reaching the sink.
    void SetFile(int fd) {
        if (fileFd >= 0) ::close(fileFd);
        fileFd = fd;
        file->SetDescriptors(fd, fd);
    }
};

static_assert(std::atomic<bool>::is_always_lock_free, "RequestReopen runs in signal handlers");

// Never destroyed: worker threads may still log while the process exits.
Console& C() {
    static Console* console = new Console;
    return *console;
}

spdlog::level::level_enum LevelOf(LogSeverity severity) {
    switch (severity) {
        case LogSeverity::Info:
            return spdlog::level::info;
        case LogSeverity::Warning:
            return spdlog::level::warn;
        case LogSeverity::Error:
            break;
    }
    return spdlog::level::err;
}

}  // namespace

void LogConsole::Write(LogSeverity severity, std::string_view line) {
    Console& c = C();
    std::lock_guard lock(c.mutex);
    // Listeners run first and also when a sink is installed, so capturing the output does not
    // silence them.
    for (auto& [token, listener] : c.listeners) listener(severity, line);
    if (c.sink) {
        // The sink replaces both terminal and file, and runs under the mutex: one that logs would
        // lock it a second time.
        c.sink(severity, line);
        return;
    }
    // Passed as a string view, the line is plain text to spdlog, so braces in it are not read as
    // format fields.
    c.logger.log(LevelOf(severity), spdlog::string_view_t(line.data(), line.size()));
}

void LogConsole::SetSink(Sink sink) {
    Console& c = C();
    std::lock_guard lock(c.mutex);
    c.sink = std::move(sink);
}

int LogConsole::AddListener(Listener listener) {
    Console& c = C();
    std::lock_guard lock(c.mutex);
    // Tokens count up from 1 and are not reused after a removal; the map therefore calls listeners
    // in the order they were added.
    c.listeners.emplace(++c.lastListener, std::move(listener));
    return c.lastListener;
}

void LogConsole::RemoveListener(int token) {
    Console& c = C();
    std::lock_guard lock(c.mutex);
    c.listeners.erase(token);
}

void LogConsole::SetProcessName(std::string name) {
    Console& c = C();
    std::lock_guard lock(c.mutex);
    c.SetProcessName(name);
}

bool LogConsole::OpenFile(const std::filesystem::path& path, std::string* error) {
    // Opened before the lock is taken and before anything changes, so a failure leaves the current
    // file in use.
    const int fd = OpenLogFile(path);
    if (fd < 0) {
        if (error) *error = "cannot open the log file " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    Console& c = C();
    std::lock_guard lock(c.mutex);
    c.SetFile(fd);
    // Kept for ReopenIfRequested, which opens the same path again.
    c.filePath = path;
    return true;
}

void LogConsole::CloseFile() {
    Console& c = C();
    std::lock_guard lock(c.mutex);
    c.SetFile(-1);
    c.filePath.clear();
}

bool LogConsole::HasFile() {
    Console& c = C();
    std::lock_guard lock(c.mutex);
    return c.fileFd >= 0;
}

void LogConsole::RequestReopen() { C().reopen.store(true); }

std::optional<std::string> LogConsole::ReopenIfRequested() {
    Console& c = C();
    // Clears the request before acting on it: one that arrives during the reopen stays for the
    // next call, while one made with no file open is dropped. Without a request the mutex is not
    // touched.
    if (!c.reopen.exchange(false)) return std::nullopt;
    std::lock_guard lock(c.mutex);
    if (c.fileFd < 0) return std::nullopt;
    const int fd = OpenLogFile(c.filePath);
    // A failed reopen keeps the old descriptor: lines still reach the moved file.
    if (fd < 0) return "cannot open the log file " + c.filePath.string() + " again: " + std::strerror(errno);
    c.SetFile(fd);
    return "Log file " + c.filePath.string() + " opened again";
}

}  // namespace engine
