#pragma once
// The whole lobby, as a member receives it when joining.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/wire/Dictionaries.hpp"
#include "framework/packets/LobbyMemberData.hpp"
#include "framework/packets/LobbyPropertyData.hpp"
#include "framework/packets/LobbyState.hpp"
#include "framework/packets/LobbyTeamData.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class LobbyDataPacket : public SerializablePacket {
public:
    // Keyed entries in the lobby's own order (the order in which they travel).
    using MemberEntries = std::vector<std::pair<std::string, std::shared_ptr<LobbyMemberData>>>;
    using TeamEntries = std::vector<std::pair<std::string, std::shared_ptr<LobbyTeamData>>>;

    zarvo::LobbyState LobbyState = zarvo::LobbyState::Preparations;
    std::string LobbyType;
    std::string StatusText;
    std::string GameMaster;
    std::string CurrentUserUsername;
    std::int32_t LobbyId = 0;
    std::string LobbyName;
    std::optional<StringDictionary> LobbyProperties;
    std::int32_t MaxPlayers = 0;
    // Length, then the bytes; empty is the absent value (length 0).
    std::vector<std::uint8_t> AdditionalData;
    MemberEntries Players;  // user name to member
    TeamEntries Teams;      // team name to team
    std::vector<LobbyPropertyData> Controls;
    bool EnableManualStart = false;
    bool EnableReadySystem = false;
    bool EnableTeamSwitching = false;

    // A member or team entry without its record cannot be written (SerializationError).
    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    // Players and Teams are replaced by the entries read (a repeated key keeps the later
    // record), each record made by the factories below; Controls is always a new list.
    void FromBinaryReader(EndianBinaryReader& reader) override;

    // The records that reading fills; a lobby with its own member or team data overrides them.
    virtual std::shared_ptr<LobbyMemberData> CreateLobbyMemberData() const;
    virtual std::shared_ptr<LobbyTeamData> CreateTeamData() const;
};

}  // namespace zarvo
