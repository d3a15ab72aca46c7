/*
 * Forwards the database code's messages to one shared logger, which the three methods reach
 * through a common helper.
 */
#include "persistence/DatabaseLog.hpp"

#include "framework/logging/LogManager.hpp"
#include "framework/logging/QzLogger.hpp"

namespace zarvo {
namespace {

QzLogger& Logger() {
    // Looked up at the first message and then kept.
    static QzLogger& logger = LogManager::GetLogger("Database");
    return logger;
}

}  // namespace

void DatabaseLog::Info(std::string_view message) { Logger().Info(message); }
void DatabaseLog::Warn(std::string_view message) { Logger().Warn(message); }
void DatabaseLog::Error(std::string_view message) { Logger().Error(message); }

}  // namespace zarvo
