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
    static void GraelConsoleAppenderWithNames(const QzLogger& logger, LogLevel level, std::string_view message);
};

}  // namespace zarvo
