#pragma once
// Test helper: resets logging, initialises it with an appender that records every
// entry, and resets it again when it goes out of scope.
#include <mutex>
#include <string>
#include <vector>

#include "framework/logging/LogManager.hpp"

namespace zarvo::test {

struct LoggedEntry {
    std::string logger;
    LogLevel level;
    std::string message;
    bool operator==(const LoggedEntry&) const = default;
};

class LogCapture {
public:
    explicit LogCapture(bool initialize = true) {
        LogManager::ResetForTests();
        if (initialize) LogManager::Initialize({Appender()}, LogLevel::All);
    }
    ~LogCapture() { LogManager::ResetForTests(); }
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
    // Entries of one logger at one level.
    std::vector<std::string> Messages(const std::string& logger, LogLevel level) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& e : entries_)
            if (e.logger == logger && e.level == level) out.push_back(e.message);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<LoggedEntry> entries_;
};

}  // namespace zarvo::test
