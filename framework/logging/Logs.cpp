/*
 * Looks the default logger up once and reuses the reference on later calls.
 */
#include "framework/logging/Logs.hpp"

#include "framework/logging/LogManager.hpp"

namespace zarvo {

QzLogger& Logs::Logger() {
    static QzLogger& logger = LogManager::GetLogger("Logs");
    return logger;
}

}  // namespace zarvo
