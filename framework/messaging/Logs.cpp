/*
 * Looks up the "Logs" logger once, on first use, and keeps the reference.
 */
#include "framework/messaging/Logs.hpp"

#include "framework/messaging/LogManager.hpp"

namespace zarvo {

QzLogger& Logs::Logger() {
    static QzLogger& logger = LogManager::GetLogger("Logs");
    return logger;
}

}  // namespace zarvo
