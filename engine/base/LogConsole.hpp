#pragma once
// The engine's log console: one line per entry with one of three severities.
// Information goes to standard output, warnings and errors to standard error.
// Tests install a sink to capture the lines. Listeners (an on-screen console) see every
// line too, on the thread that wrote it and under the console's lock: they must only
// store it, never log. Safe to call from any thread.
#include <functional>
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
};

}  // namespace engine
