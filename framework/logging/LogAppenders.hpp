#pragma once
// Appenders that can be handed to LogManager.
#include <string_view>

#include "framework/logging/LogLevel.hpp"
#include "framework/logging/QzLogger.hpp"

namespace zarvo {

struct LogAppenders {
    // Writes "[Level | Logger] message" to the engine's log console: All to Info as
    // information, Warn as a warning, Error and Fatal as errors; Global and Off print
    // nothing.
    // Entries below the console level are not written (the process's -logLevel).
    static void GraelConsoleAppenderWithNames(const QzLogger& logger, LogLevel level, std::string_view message);

    // All until set: every entry that passes its logger is written.
    static void SetConsoleLevel(LogLevel level);
    static LogLevel ConsoleLevel();
};

}  // namespace zarvo
