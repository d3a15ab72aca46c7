/*
 * Formats the options as one line for people; the region precedes the properties here, the reverse
 * of the wire order.
 */
#include "framework/packets/SpawnerOptions.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

std::string SpawnerOptions::ToString() const {
    return "PublicIp: " + MachineIp + ", MaxProcesses: " + std::to_string(MaxProcesses) + ", Region: " + Region +
           ", Properties: " + SerializationExtensions::ToReadableString(Properties);
}

}  // namespace zarvo
