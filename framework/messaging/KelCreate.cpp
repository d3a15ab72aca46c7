/*
 * Hands out loggers by name through LogManager.
 */
#include "framework/messaging/KelCreate.hpp"

#include "framework/messaging/LogManager.hpp"

namespace zarvo {

QzLogger& KelCreate::Logger(const std::string& name) const { return LogManager::GetLogger(name); }

QzLogger& KelCreate::Logger(const std::string& name, LogLevel level) const {
    QzLogger& logger = LogManager::GetLogger(name);
    // The level stays on the logger, so it also applies to others using that name.
    logger.SetLogLevel(level);
    return logger;
}

}  // namespace zarvo
