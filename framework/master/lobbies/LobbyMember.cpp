/*
 * Copies a member's state into a packet and looks up its properties, so later changes to the
 * member do not alter a packet already made.
 */
#include "framework/master/lobbies/LobbyMember.hpp"

#include "framework/master/lobbies/LobbyTeam.hpp"

namespace zarvo {

LobbyMemberData LobbyMember::GenerateDataPacket() const {
    LobbyMemberData data;
    data.Username = Username;
    data.Properties = Properties;
    data.IsReady = IsReady;
    // A member in no team is sent with an empty team name.
    data.Team = team_ != nullptr ? team_->Name : std::string();
    return data;
}

std::optional<std::string> LobbyMember::GetProperty(const std::string& key) const {
    const auto it = Properties.find(key);
    if (it == Properties.end()) return std::nullopt;
    return it->second;
}

}  // namespace zarvo
