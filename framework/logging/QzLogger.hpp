#pragma once
// A named logger. Each entry passes the level filters and then goes to the logger's
// handlers (the appenders of the log manager, or the pool of early entries).
// Loggers are normally obtained from LogManager::GetLogger and live for the whole
// process; they may be used from any thread.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/logging/LogLevel.hpp"

namespace zarvo {

class QzLogger;

// A destination of log entries: (logger, level, message). Appenders are LogHandlers.
// A handler may be called from several threads, one call at a time.
using LogHandler = std::function<void(const QzLogger&, LogLevel, std::string_view)>;

class QzLogger {
public:
    explicit QzLogger(std::string name);
    QzLogger(const QzLogger&) = delete;
    QzLogger& operator=(const QzLogger&) = delete;

    void Log(LogLevel level, std::string_view message) const;
    void Trace(std::string_view message) const { Log(LogLevel::Trace, message); }
    void Debug(std::string_view message) const { Log(LogLevel::Debug, message); }
    void Info(std::string_view message) const { Log(LogLevel::Info, message); }
    void Warn(std::string_view message) const { Log(LogLevel::Warn, message); }
    void Error(std::string_view message) const { Log(LogLevel::Error, message); }
    // Logs the error's text.
    void Error(const std::exception& error) const { Log(LogLevel::Error, error.what()); }

    // True when `level` passes the logger's own level, or, for a logger whose level
    // is Global, the manager's global level. The manager's forced level plays no part.
    bool IsLogging(LogLevel level) const;

    LogLevel GetLogLevel() const { return level_.load(std::memory_order_relaxed); }
    void SetLogLevel(LogLevel level) { level_.store(level, std::memory_order_relaxed); }
    const std::string& Name() const { return name_; }

    // Appends a handler; entries that pass go to every handler in the order added.
    void AddHandler(LogHandler handler);

private:
    friend class LogManager;

    std::string name_;
    std::atomic<LogLevel> level_{LogLevel::Off};
    // Guarded by the log manager's lock. Shared so that a handler stays alive while it
    // runs even when it changes the handler lists itself.
    std::vector<std::shared_ptr<const LogHandler>> handlers_;
    bool pooling_ = false;
};

}  // namespace zarvo
