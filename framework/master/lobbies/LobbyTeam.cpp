/*
 * Keeps a team's member list and each member's team pointer in step, and packs the team's settings
 * without its members.
 */
#include "framework/master/lobbies/LobbyTeam.hpp"

#include "framework/master/lobbies/LobbyMember.hpp"

namespace zarvo {

// MaxPlayers is not checked here; CanAddPlayer answers that beforehand.
bool LobbyTeam::AddMember(LobbyMember& member) {
    // A refused member keeps the team it had.
    if (!members_.try_emplace(member.Username, &member).second) return false;
    member.SetTeam(this);
    return true;
}

void LobbyTeam::RemoveMember(LobbyMember& member) {
    members_.erase(member.Username);
    // A member already added to another team keeps that newer team.
    if (member.Team() == this) member.SetTeam(nullptr);
}

LobbyTeamData LobbyTeam::GenerateData() const {
    LobbyTeamData data;
    data.Name = Name;
    data.MinPlayers = MinPlayers;
    data.MaxPlayers = MaxPlayers;
    data.Properties = Properties;
    return data;
}

}  // namespace zarvo
