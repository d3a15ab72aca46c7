/*
 * Holds a lobby's state for one player, which GenerateDataPacket turns into a packet. LobbyTeam
 * writes the team pointer as it adds or removes the member, so the two sides stay in step when
 * team changes go through LobbyTeam.
 */
#pragma once
// One member of a lobby: its peer's lobby record, user name, properties, ready flag and team.
#include <memory>
#include <optional>
#include <string>

#include "framework/master/lobbies/LobbyUserExtension.hpp"
#include "framework/packets/LobbyMemberData.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class LobbyTeam;

class LobbyMember {
public:
    LobbyMember(std::string username, std::shared_ptr<LobbyUserExtension> extension)
        : Extension(std::move(extension)), Username(std::move(username)) {}
    virtual ~LobbyMember() = default;

    std::shared_ptr<LobbyUserExtension> Extension;
    StringDictionary Properties;
    // LobbyTeam files members under this name; changing it while in a team would make RemoveMember
    // miss the entry.
    std::string Username;
    bool IsReady = false;

    virtual LobbyTeam* Team() const { return team_; }
    // Sets this side only: the team's member list is untouched.
    virtual void SetTeam(LobbyTeam* team) { team_ = team; }
    virtual LobbyMemberData GenerateDataPacket() const;

    void SetProperty(const std::string& key, const std::string& value) { Properties.insert_or_assign(key, value); }
    std::optional<std::string> GetProperty(const std::string& key) const;

private:
    // Not owned; null while in no team.
    LobbyTeam* team_ = nullptr;
};

}  // namespace zarvo
