#pragma once
// The hub's factories.
#include <string>

#include "framework/messaging/LogLevel.hpp"
#include "framework/messaging/QzLogger.hpp"

namespace zarvo {

struct KelCreate {
    // The process's logger of that name (LogManager::GetLogger).
    QzLogger& Logger(const std::string& name) const;
    // The same logger with its level set.
    QzLogger& Logger(const std::string& name, LogLevel level) const;
};

}  // namespace zarvo
