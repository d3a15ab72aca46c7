#pragma once
// Test helper: resets logging, initialises it with an appender that records every
// entry, and gives back the logging it found (initialised or not, its appenders and
// levels) when it goes out of scope, so that the tests after it log as before.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/logging/LogAppenders.hpp"
#include "framework/logging/LogManager.hpp"

namespace zarvo::test {

struct LoggedEntry {
    std::string logger;
    LogLevel level;
    std::string message;
    bool operator==(const LoggedEntry&) const = default;
};

// Sends the framework's log lines to the engine console, as the hub does at start-up,
// when nothing has set logging up yet (entries pooled meanwhile, from earlier tests, are
// dropped rather than replayed). Fixtures that read log lines through the console call it,
// so that they do not depend on a test before them having started the hub.
inline void EnsureConsoleLogging() {
    if (LogManager::IsInitialized()) return;
    LogManager::ResetForTests();
    LogManager::Initialize({&LogAppenders::GraelConsoleAppenderWithNames}, LogLevel::All);
}

class LogCapture {
public:
    explicit LogCapture(bool initialize = true)
        : wasInitialized_(LogManager::IsInitialized()),
          appenders_(LogManager::Appenders()),
          globalLevel_(LogManager::GlobalLogLevel()),
          forceLevel_(LogManager::ForceLogLevel()) {
        LogManager::ResetForTests();
        if (initialize) LogManager::Initialize({Appender()}, LogLevel::All);
    }
    ~LogCapture() {
        LogManager::ResetForTests();
        if (wasInitialized_) LogManager::Initialize(std::move(appenders_), globalLevel_);
        LogManager::SetForceLogLevel(forceLevel_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    LogHandler Appender() {
        return [this](const QzLogger& logger, LogLevel level, std::string_view message) {
            std::lock_guard lock(mutex_);
            entries_.push_back({logger.Name(), level, std::string(message)});
        };
    }
    std::vector<LoggedEntry> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // Forgets what was captured so far.
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    // Entries of one logger at one level.
    std::vector<std::string> Messages(const std::string& logger, LogLevel level) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& e : entries_)
            if (e.logger == logger && e.level == level) out.push_back(e.message);
        return out;
    }

private:
    bool wasInitialized_;
    std::vector<LogHandler> appenders_;
    LogLevel globalLevel_;
    LogLevel forceLevel_;
    mutable std::mutex mutex_;
    std::vector<LoggedEntry> entries_;
};

}  // namespace zarvo::test
