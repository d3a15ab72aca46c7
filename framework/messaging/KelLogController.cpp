/*
 * Building the controller initialises LogManager with a console appender at level All. The other
 * methods forward to LogManager's static functions, so the controller itself keeps no level.
 */
#include "framework/messaging/KelLogController.hpp"

#include "framework/messaging/LogAppenders.hpp"
#include "framework/messaging/LogManager.hpp"

namespace zarvo {

KelLogController::KelLogController() {
    LogManager::Initialize({&LogAppenders::GraelConsoleAppenderWithNames}, LogLevel::All);
}

void KelLogController::ForceLogging(LogLevel level) { LogManager::SetForceLogLevel(level); }
LogLevel KelLogController::GlobalLogLevel() const { return LogManager::GlobalLogLevel(); }
void KelLogController::SetGlobalLogLevel(LogLevel level) { LogManager::SetGlobalLogLevel(level); }

}  // namespace zarvo
