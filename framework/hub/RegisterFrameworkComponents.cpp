/*
 * Tells the engine's component registry which framework components exist and which of their
 * settings can be filled by name. Plain settings are bound straight to members, while the log
 * level goes through a setter that checks the number first.
 */
#include "framework/hub/RegisterFrameworkComponents.hpp"

#include <cstdint>
#include <string>

#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/hub/ConnectionToMaster.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/loop/QzAutoEnabler.hpp"

namespace zarvo {

void RegisterFrameworkComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<QzAutoEnabler>("QzAutoEnabler").Field("Objects", &QzAutoEnabler::Objects);
    ComponentRegistry::Register<ConnectionToMaster>("ConnectionToMaster")
        .Field<std::int32_t>("LogLevel",
                             [](ConnectionToMaster& c, std::int32_t level) {
                                 // The range is checked before the cast so that a stray number
                                 // never becomes a LogLevel. A value such as -1 leaves the
                                 // component's current level in place and logs a warning that
                                 // names both.
                                 if (level >= 0 && level <= static_cast<std::int32_t>(LogLevel::Off)) {
                                     c.LogLevel = static_cast<LogLevel>(level);
                                 } else {
                                     Logs::Warn("ConnectionToMaster: LogLevel " + std::to_string(level) +
                                                " is not a log level; kept " + std::string(LogLevelName(c.LogLevel)));
                                 }
                             })
        .Field("ReadMasterServerAddressFromCmd", &ConnectionToMaster::ReadMasterServerAddressFromCmd)
        .Field("ServerIp", &ConnectionToMaster::ServerIp)
        .Field("ServerPort", &ConnectionToMaster::ServerPort)
        .Field("ConnectOnStart", &ConnectionToMaster::ConnectOnStart);
}

}  // namespace zarvo
