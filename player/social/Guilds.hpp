#pragma once
// The server side of guilds beside the guild commands: a guild is no object of its own;
// each present member holds a copy (`Player::guild`, notice and members) that every change
// replaces for the present members, each told through TargetGuildSync. Membership changes
// and notices are stored at once through the installed IGuildStore, which writes off the
// main loop: the guild commands run one at a time, and a command's change reaches the
// players once its write is stored. Present members' ranks are stored by the character
// save. Bodies in PlayerGuild.cpp. Main loop only.
#include <string>

#include "world/social/Guild.hpp"

namespace zarvo {

class Player;

class Guilds {
public:
    // `guildName` is set and the player's own name is a member of its copy.
    static bool InGuild(const Player& player);
    // Every present member whose `guildName` is already `guildName`, and `joining` (who
    // enters now), gets the name and `guild` as its copy, and a TargetGuildSync.
    static void Broadcast(const std::string& guildName, const Guild& guild, const Player* joining = nullptr);
    // No guild name, no notice, no members; the player's client is told.
    static void ClearGuild(Player& player);
    // Marks the player's own member entry online or offline for the present members: at its
    // first frame on the server, and when the server destroys its object.
    static void SetGuildOnline(Player& player, bool online);

    Guilds() = delete;
};

}  // namespace zarvo
