/*
 * Builds one line from level and message and hands it to LogConsole under the matching severity,
 * so sinks, listeners and the log file treat it like any other line.
 */
#include "engine/base/EngineLog.hpp"

#include <string>

#include "engine/base/LogConsole.hpp"

namespace engine {
namespace {
void Write(LogSeverity severity, std::string_view level, std::string_view message) {
    std::string line;
    // The 12 is the fixed text: "[" and the 11 characters of " | Engine] ".
    line.reserve(level.size() + message.size() + 12);
    line.append("[").append(level).append(" | Engine] ").append(message);
    LogConsole::Write(severity, line);
}
}  // namespace

void EngineLog::Info(std::string_view message) { Write(LogSeverity::Info, "Info", message); }
void EngineLog::Warn(std::string_view message) { Write(LogSeverity::Warning, "Warn", message); }
void EngineLog::Error(std::string_view message) { Write(LogSeverity::Error, "Error", message); }

}  // namespace engine
