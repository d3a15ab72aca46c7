#pragma once
// The engine's log console: one line per entry with one of three severities.
//
// Without a sink, information goes to standard output, warnings and errors to standard
// error, and every line also to the log file when one is open. There each line is framed
// as "2026-01-02T03:04:05.678Z <process> <line>": the time in UTC with milliseconds and
// the process's role and scene (SetProcessName, for example "master" or "map:Field"),
// and goes out in one write, so that the lines of several processes sharing a console
// never run into each other. Tests install a sink to capture the bare lines, unframed.
// Listeners (an on-screen console) see every bare line too, on the thread that wrote it
// and under the console's lock: they must only store it, never log.
//
// Safe to call from any thread. RequestReopen is safe in a signal handler; the owner's
// loop then calls ReopenIfRequested, which opens the file again (after a log rotation
// moved it away).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class LogSeverity { Info, Warning, Error };

class LogConsole {
public:
    using Sink = std::function<void(LogSeverity, std::string_view)>;
    using Listener = Sink;

    static void Write(LogSeverity severity, std::string_view line);
    // Replaces the destination of every line; an empty sink restores the terminal.
    static void SetSink(Sink sink);
    // Adds a listener of every line; the token removes it.
    static int AddListener(Listener listener);
    static void RemoveListener(int token);

    // The process's role and scene in the frame of every line ("zarvo" until set).
    static void SetProcessName(std::string name);
    // Adds the file (created with mode 0600, appended to) to the terminal; false with
    // the reason when it cannot be opened. A file opened before is closed.
    static bool OpenFile(const std::filesystem::path& path, std::string* error);
    static void CloseFile();
    // True while a log file is open.
    static bool HasFile();
    static void RequestReopen();
    // When a reopen was requested and a file is open: opens it again and returns a line
    // that says so (or why it failed, the old file kept). None otherwise.
    static std::optional<std::string> ReopenIfRequested();
};

}  // namespace engine
