#pragma once
// Severity of a log entry, and the level filter of loggers and of the manager.
// `Global` on a logger means "follow the manager's global level"; `Off` passes nothing.
#include <cstdint>
#include <string_view>

namespace zarvo {

enum class LogLevel : std::uint8_t {
    All = 0,
    Trace = 1,
    Debug = 2,
    Info = 3,
    Warn = 4,
    Error = 5,
    Fatal = 6,
    Global = 7,
    Off = 8,
};

// The level's name as it appears in log lines ("Info", "Warn", ...).
constexpr std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::All:
            return "All";
        case LogLevel::Trace:
            return "Trace";
        case LogLevel::Debug:
            return "Debug";
        case LogLevel::Info:
            return "Info";
        case LogLevel::Warn:
            return "Warn";
        case LogLevel::Error:
            return "Error";
        case LogLevel::Fatal:
            return "Fatal";
        case LogLevel::Global:
            return "Global";
        case LogLevel::Off:
            return "Off";
    }
    return "Unknown";
}

}  // namespace zarvo
