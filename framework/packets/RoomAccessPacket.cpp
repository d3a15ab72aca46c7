/*
 * Builds the log text of an access, joining address and port as ip:port; of the remaining fields,
 * SceneName is left out.
 */
#include "framework/packets/RoomAccessPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

std::string RoomAccessPacket::ToString() const {
    return "[RoomAccessPacket| PublicAddress: " + RoomIp + ":" + std::to_string(RoomPort) +
           ", RoomId: " + std::to_string(RoomId) +
           ", Token: ***, Properties: " + SerializationExtensions::ToReadableString(Properties) + "]";
}

}  // namespace zarvo
