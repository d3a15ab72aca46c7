/*
 * Holds a team's name, player limits and optional properties, listed once in wire order by
 * Serialize. The class is left open to derivation, so that LobbyDataPacket's CreateTeamData can
 * return a lobby's own kind.
 */
#pragma once
// A team of a lobby.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class LobbyTeamData : public SerializedPacket<LobbyTeamData> {
public:
    std::string Name;
    std::int32_t MinPlayers = 0;
    std::int32_t MaxPlayers = 0;
    std::optional<StringDictionary> Properties;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Name);
        s.Int32(MinPlayers);
        s.Int32(MaxPlayers);
        s.Dictionary(Properties);
    }

    bool operator==(const LobbyTeamData&) const = default;
};

}  // namespace zarvo
