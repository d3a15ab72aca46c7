#pragma once
// The options under which a game server registers a room.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class RoomOptions final : public SerializablePacket {
public:
    std::string Name = "Unnamed";
    std::string RoomIp;
    std::int32_t RoomPort = -1;
    bool IsPublic = false;
    std::int32_t MaxPlayers = 0;  // 0: no limit
    std::string Password;
    float AccessTimeoutPeriod = 10.0f;  // seconds
    bool AllowUsersRequestAccess = true;
    std::optional<StringDictionary> Properties;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
