/*
 * Describes a listed game and gives its fields to a stream in one fixed order. The stream reads or
 * writes through the same Serialize, so inserting or moving a call changes the format for both
 * directions.
 */
#pragma once
// One entry of the games list.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/packets/GameInfoType.hpp"
#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class GameInfoPacket final : public SerializedPacket<GameInfoPacket> {
public:
    std::string Address;
    std::int32_t Id = 0;
    GameInfoType Type = GameInfoType::Unknown;
    std::string Name;
    bool IsPasswordProtected = false;
    std::int32_t MaxPlayers = 0;
    std::int32_t OnlinePlayers = 0;
    std::optional<StringDictionary> Properties;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Address);
        s.Int32(Id);
        // The enum travels as its 32-bit number, so renumbering GameInfoType would change the
        // meaning of entries sent by peers built with the old values.
        s.Int32(Type);
        s.Text(Name);
        s.Bool(IsPasswordProtected);
        s.Int32(MaxPlayers);
        s.Int32(OnlinePlayers);
        s.Dictionary(Properties);
    }

    bool operator==(const GameInfoPacket&) const = default;

    // "[GameInfo: id: 3, address: 1.2.3.4:1500, players: 1/5, type: Room]"
    std::string ToString() const;
};

}  // namespace zarvo
