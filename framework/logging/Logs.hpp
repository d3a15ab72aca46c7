#pragma once
// The default logger "Logs", for code that owns no logger of its own.
#include <exception>
#include <string_view>

#include "framework/logging/LogLevel.hpp"
#include "framework/logging/QzLogger.hpp"

namespace zarvo {

struct Logs {
    static QzLogger& Logger();
    static void Debug(std::string_view message) { Logger().Debug(message); }
    static void Info(std::string_view message) { Logger().Info(message); }
    static void Warn(std::string_view message) { Logger().Warn(message); }
    static void Error(std::string_view message) { Logger().Error(message); }
    static void Error(const std::exception& error) { Logger().Error(error); }
    static void Log(LogLevel level, std::string_view message) { Logger().Log(level, message); }
};

}  // namespace zarvo
