#pragma once
// The whole lobby, as a member receives it when joining.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/packets/LobbyMemberData.hpp"
#include "framework/packets/LobbyPropertyData.hpp"
#include "framework/packets/LobbyState.hpp"
#include "framework/packets/LobbyTeamData.hpp"
#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class LobbyDataPacket : public SerializedPacket<LobbyDataPacket> {
public:
    // Keyed records in the lobby's own order (the order in which they travel).
    using MemberEntries = OrderedDictionary<std::string, std::shared_ptr<LobbyMemberData>>;
    using TeamEntries = OrderedDictionary<std::string, std::shared_ptr<LobbyTeamData>>;
    // More members, teams or controls than any lobby holds are refused.
    static constexpr CountLimit MaxEntries{.max = 1024};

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

    // Writing refuses a member or team entry without its record (SerializationError).
    // Reading replaces Players and Teams by the entries read (a repeated key keeps its
    // first place and the later record), each record made by the factories below.
    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(LobbyState);
        s.Text(LobbyType);
        s.Text(StatusText);
        s.Text(GameMaster);
        s.Text(CurrentUserUsername);
        s.Int32(LobbyId);
        s.Text(LobbyName);
        s.Dictionary(LobbyProperties);
        s.Int32(MaxPlayers);
        s.Bytes(AdditionalData);
        s.KeyedRecords(
            Players, [this] { return CreateLobbyMemberData(); }, MaxEntries);
        s.KeyedRecords(
            Teams, [this] { return CreateTeamData(); }, MaxEntries);
        s.List(Controls, MaxEntries);
        s.Bool(EnableManualStart);
        s.Bool(EnableReadySystem);
        s.Bool(EnableTeamSwitching);
    }

    // The records that reading fills; a lobby with its own member or team data overrides them.
    virtual std::shared_ptr<LobbyMemberData> CreateLobbyMemberData() const;
    virtual std::shared_ptr<LobbyTeamData> CreateTeamData() const;

    // Equal fields, members and teams compared by their records.
    bool operator==(const LobbyDataPacket& other) const;
};

}  // namespace zarvo
