/*
 * Writes log entries to the engine's console. An entry must first reach the console's own level, a
 * filter applied here on top of whatever the loggers do; its level is then mapped to one of three
 * severities and the line is written as "[level | logger] message".
 */
#include "framework/logging/LogAppenders.hpp"

#include <atomic>
#include <string>

#include "engine/base/LogConsole.hpp"

namespace zarvo {
namespace {
// Atomic so that the level can change while other threads log; relaxed order is enough because no
// other data depends on it.
std::atomic<LogLevel> consoleLevel{LogLevel::All};
}  // namespace

void LogAppenders::SetConsoleLevel(LogLevel level) { consoleLevel.store(level, std::memory_order_relaxed); }
LogLevel LogAppenders::ConsoleLevel() { return consoleLevel.load(std::memory_order_relaxed); }

void LogAppenders::GraelConsoleAppenderWithNames(const QzLogger& logger, LogLevel level, std::string_view message) {
    if (level < ConsoleLevel()) return;
    engine::LogSeverity severity;
    switch (level) {
        case LogLevel::All:
        case LogLevel::Trace:
        case LogLevel::Debug:
        case LogLevel::Info:
            severity = engine::LogSeverity::Info;
            break;
        case LogLevel::Warn:
            severity = engine::LogSeverity::Warning;
            break;
        case LogLevel::Error:
        case LogLevel::Fatal:
            severity = engine::LogSeverity::Error;
            break;
        default:
            // Returning here also means severity is always set by the time it is used.
            return;  // Global and Off are filters, not severities.
    }
    const std::string_view levelName = LogLevelName(level);
    std::string line;
    line.reserve(levelName.size() + logger.Name().size() + message.size() + 5);
    line += '[';
    line += levelName;
    line += " | ";
    line += logger.Name();
    line += "] ";
    line += message;
    engine::LogConsole::Write(severity, line);
}

}  // namespace zarvo
