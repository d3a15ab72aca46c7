#pragma once
// A team of a lobby: its members by user name (in joining order), its properties and its
// bounds. Adding a member makes this the member's team; removing clears it.
#include <cstdint>
#include <string>

#include "framework/packets/LobbyTeamData.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class LobbyMember;

class LobbyTeam {
public:
    explicit LobbyTeam(std::string name) : Name(std::move(name)) {}
    virtual ~LobbyTeam() = default;

    std::string Name;
    std::int32_t MinPlayers = 1;
    std::int32_t MaxPlayers = 5;
    StringDictionary Properties;

    std::int32_t PlayerCount() const { return static_cast<std::int32_t>(members_.size()); }
    const OrderedDictionary<std::string, LobbyMember*>& Members() const { return members_; }

    virtual bool CanAddPlayer(const LobbyMember&) const { return PlayerCount() < MaxPlayers; }
    // False when a member of that user name is already in the team.
    bool AddMember(LobbyMember& member);
    void RemoveMember(LobbyMember& member);
    void SetProperty(const std::string& key, const std::string& value) { Properties.insert_or_assign(key, value); }
    const StringDictionary& GetTeamProperties() const { return Properties; }
    LobbyTeamData GenerateData() const;

private:
    OrderedDictionary<std::string, LobbyMember*> members_;
};

}  // namespace zarvo
