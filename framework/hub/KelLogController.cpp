/*
 * Forwards the hub's logging controls to LogManager's static functions. The object holds no state
 * of its own, so a level set through it applies to the whole process.
 */
#include "framework/hub/KelLogController.hpp"

#include "framework/logging/LogAppenders.hpp"
#include "framework/logging/LogManager.hpp"

namespace zarvo {

KelLogController::KelLogController() {
    LogManager::Initialize({&LogAppenders::GraelConsoleAppenderWithNames}, LogLevel::All);
}

void KelLogController::ForceLogging(LogLevel level) { LogManager::SetForceLogLevel(level); }
LogLevel KelLogController::GlobalLogLevel() const { return LogManager::GlobalLogLevel(); }
void KelLogController::SetGlobalLogLevel(LogLevel level) { LogManager::SetGlobalLogLevel(level); }

}  // namespace zarvo
