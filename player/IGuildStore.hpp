#pragma once
// The guild rows of the game database as the guild actions need them: founding a guild
// under a free name, its notice, the rows of members who are not present to be saved, and
// the end of a guild. Present members' own guild name and rank are stored by the character
// save. The database implements it; each operation is one transaction and reports a failed
// one as false (logged), having changed nothing. Main loop only (synchronous SQL).
#include <string>

#include "world/social/GuildMember.hpp"

namespace zarvo {

class IGuildStore {
public:
    virtual ~IGuildStore() = default;
    // Takes the name for a new guild with an empty notice: false when a guild row or any
    // character already uses it, letter case ignored.
    virtual bool CreateGuild(const std::string& guild) = 0;
    virtual bool SaveNotice(const std::string& guild, const std::string& notice) = 0;
    // The row of a member of `guild` who is not present: its new rank, or no guild at all.
    virtual bool SetMemberRank(const std::string& guild, const std::string& member, GuildRank rank) = 0;
    virtual bool RemoveMember(const std::string& guild, const std::string& member) = 0;
    // The guild row goes; the members' rows keep their columns.
    virtual bool RemoveGuild(const std::string& guild) = 0;
};

}  // namespace zarvo
