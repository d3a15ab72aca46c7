#pragma once
// The access that lets a client into a game server.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class RoomAccessPacket final : public SerializedPacket<RoomAccessPacket> {
public:
    std::string Token;
    std::string RoomIp;
    std::int32_t RoomPort = 0;
    std::int32_t RoomId = 0;
    std::string SceneName;
    std::optional<StringDictionary> Properties;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Token);
        s.Text(RoomIp);
        s.Int32(RoomPort);
        s.Int32(RoomId);
        s.Text(SceneName);
        s.Dictionary(Properties);
    }

    bool operator==(const RoomAccessPacket&) const = default;

    // "[RoomAccessPacket| PublicAddress: ip:port, RoomId: n, Token: ***, Properties: [...]]".
    // The token admits its holder to the room, so log lines never show it.
    std::string ToString() const;
};

}  // namespace zarvo
