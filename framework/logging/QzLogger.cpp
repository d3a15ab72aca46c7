/*
 * Filters entries by level without taking a lock, then hands those that pass to LogManager, which
 * calls the handlers under its lock.
 */
#include "framework/logging/QzLogger.hpp"

#include <utility>

#include "framework/logging/LogManager.hpp"

namespace zarvo {

QzLogger::QzLogger(std::string name) : name_(std::move(name)) {}

bool QzLogger::IsLogging(LogLevel level) const {
    const LogLevel own = GetLogLevel();
    // Compares the enum's numbers: a logger at Warn (4) passes Error (5) and stops Info (3).
    if (level >= own) return true;
    return own == LogLevel::Global && level >= LogManager::GlobalLogLevel();
}

void QzLogger::Log(LogLevel level, std::string_view message) const {
    // The level tests are lock-free, so entries that are filtered out cost little.
    const LogLevel forced = LogManager::ForceLogLevel();
    const bool forcedPass = forced != LogLevel::Off && level >= forced;
    if (!forcedPass && !IsLogging(level)) return;
    LogManager::Dispatch(*this, level, message);
}

void QzLogger::AddHandler(LogHandler handler) { LogManager::AddHandler(*this, std::move(handler)); }

}  // namespace zarvo
