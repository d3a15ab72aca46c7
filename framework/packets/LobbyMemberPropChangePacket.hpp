/*
 * Names one property of one member by lobby id, user name and key, with its new value as text.
 * Serialize fixes that order for reading and writing alike.
 */
#pragma once
// A changed property of a lobby member.
#include <cstdint>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class LobbyMemberPropChangePacket final : public SerializedPacket<LobbyMemberPropChangePacket> {
public:
    std::int32_t LobbyId = 0;
    std::string Username;
    std::string Property;
    std::string Value;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(LobbyId);
        s.Text(Username);
        s.Text(Property);
        s.Text(Value);
    }

    bool operator==(const LobbyMemberPropChangePacket&) const = default;
};

}  // namespace zarvo
