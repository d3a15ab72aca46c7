#pragma once
// The process's loggers by name, their appenders and global filters. Until Initialize
// runs, loggers obtained with pooling keep their entries in a pool of the newest
// InitializationPoolSize entries, which Initialize replays through the appenders.
// Every operation is safe from any thread; handlers run one at a time.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/logging/LogLevel.hpp"
#include "framework/logging/QzLogger.hpp"

namespace zarvo {

class LogManager {
public:
    static constexpr std::size_t InitializationPoolSize = 100;

    // The logger of that name, created on first request and kept for the process's
    // life. With pooling asked and logging not yet initialised, its entries are pooled.
    static QzLogger& GetLogger(const std::string& name, bool poolUntilInitialized = true);
    // A new logger, not kept: level = the global level now, handlers = the appenders now.
    static std::unique_ptr<QzLogger> CreateLogger(std::string name);

    // Adds an appender and attaches it to every logger obtained through GetLogger.
    static void AddAppender(LogHandler appender);
    // Sets the global level, adds the appenders, stops pooling and replays the pooled
    // entries in their order through their loggers (the filters apply again).
    static void Initialize(std::vector<LogHandler> appenders, LogLevel globalLogLevel);

    static LogLevel GlobalLogLevel();
    static void SetGlobalLogLevel(LogLevel level);
    // When not Off, entries at or above this level pass every logger's filter.
    static LogLevel ForceLogLevel();
    static void SetForceLogLevel(LogLevel level);
    static bool IsInitialized();
    // The appenders of the moment, in the order they were added.
    static std::vector<LogHandler> Appenders();

    // Back to the state before initialisation: no appenders (also detached from every
    // logger), empty pool, global level All, forced level Off. Loggers stay valid.
    static void ResetForTests();

private:
    friend class QzLogger;
    static void Dispatch(const QzLogger& logger, LogLevel level, std::string_view message);
    static void AddHandler(QzLogger& logger, LogHandler handler);
};

}  // namespace zarvo
