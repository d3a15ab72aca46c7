#pragma once
// The access that lets a client into a game server.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class RoomAccessPacket final : public SerializablePacket {
public:
    std::string Token;
    std::string RoomIp;
    std::int32_t RoomPort = 0;
    std::int32_t RoomId = 0;
    std::string SceneName;
    std::optional<StringDictionary> Properties;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;

    // "[RoomAccessPacket| PublicAddress: ip:port, RoomId: n, Token: ***, Properties: [...]]".
    // The token admits its holder to the room, so log lines never show it.
    std::string ToString() const;
};

}  // namespace zarvo
