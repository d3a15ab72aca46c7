#pragma once
// The guild rows of the game's database, as the guild actions need them. Membership is
// stored with each character (guild name and rank); the guild's own row holds its notice.
// The database implements it with bound statements only. Main loop only.
#include <string>

#include "world/social/GuildMember.hpp"

namespace zarvo {

class IGuildStore {
public:
    virtual ~IGuildStore() = default;
    // Creates the guild's row when no character uses the name as its guild and no guild
    // row holds it, checked and inserted in one transaction; false (nothing written) when
    // the name is taken.
    virtual bool CreateGuild(const std::string& name) = 0;
    // Stores the guild's notice (the row is made when it is missing).
    virtual void SetGuildNotice(const std::string& name, const std::string& notice) = 0;
    // Removes the guild's row; the members' rows are left as they are.
    virtual void RemoveGuild(const std::string& name) = 0;
    // A member who is not present: its character row leaves the guild (only while it still
    // names that guild) or takes the new rank.
    virtual void RemoveAbsentMember(const std::string& member, const std::string& guild) = 0;
    virtual void SetAbsentMemberRank(const std::string& member, const std::string& guild, GuildRank rank) = 0;
};

}  // namespace zarvo
