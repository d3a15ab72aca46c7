/*
 * Builds one tagged line per database message and hands it to the engine's console log; the three
 * public methods differ only in severity and level text.
 */
#include "zones/DatabaseLog.hpp"

#include "engine/core/LogConsole.hpp"

#include <string>

namespace zarvo {
namespace {

void Write(engine::LogSeverity severity, std::string_view level, std::string_view message) {
    std::string line;
    // The brackets and tag add 14 characters, so 16 covers them.
    line.reserve(level.size() + message.size() + 16);
    line.append("[").append(level).append(" | Database] ").append(message);
    engine::LogConsole::Write(severity, line);
}

}  // namespace

void DatabaseLog::Info(std::string_view message) { Write(engine::LogSeverity::Info, "Info", message); }
void DatabaseLog::Warn(std::string_view message) { Write(engine::LogSeverity::Warning, "Warn", message); }
void DatabaseLog::Error(std::string_view message) { Write(engine::LogSeverity::Error, "Error", message); }

}  // namespace zarvo
