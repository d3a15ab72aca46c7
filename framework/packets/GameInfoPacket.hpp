#pragma once
// One entry of the games list.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/packets/GameInfoType.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class GameInfoPacket final : public SerializablePacket {
public:
    std::string Address;
    std::int32_t Id = 0;
    GameInfoType Type = GameInfoType::Unknown;
    std::string Name;
    bool IsPasswordProtected = false;
    std::int32_t MaxPlayers = 0;
    std::int32_t OnlinePlayers = 0;
    std::optional<StringDictionary> Properties;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;

    // "[GameInfo: id: 3, address: 1.2.3.4:1500, players: 1/5, type: Room]"
    std::string ToString() const;
};

}  // namespace zarvo
