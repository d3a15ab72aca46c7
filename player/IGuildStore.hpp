#pragma once
// The guild rows of the game database as the guild actions need them: founding a guild
// under a free name, its notice, members' rows, and the end of a guild. A member's row
// changes at once when it joins, founds, leaves or is kicked, so what reads the rows (the
// master's guild chat channels) need not wait for the character save; a present member's
// rank is stored by that save. The database implements it; each operation is one
// transaction and reports a failed one as false (logged), having changed nothing. Main loop
// only (synchronous SQL).
#include <string>

#include "world/social/GuildMember.hpp"

namespace zarvo {

class IGuildStore {
public:
    virtual ~IGuildStore() = default;
    // Takes the name for a new guild with an empty notice and makes `founder`'s row its
    // master: false when a guild row or any character already uses it, letter case ignored.
    virtual bool CreateGuild(const std::string& guild, const std::string& founder) = 0;
    virtual bool SaveNotice(const std::string& guild, const std::string& notice) = 0;
    // The row of a character who joins `guild`: that guild at `rank`.
    virtual bool AddMember(const std::string& guild, const std::string& member, GuildRank rank) = 0;
    // The row of a member of `guild`: its new rank, or no guild at all.
    virtual bool SetMemberRank(const std::string& guild, const std::string& member, GuildRank rank) = 0;
    virtual bool RemoveMember(const std::string& guild, const std::string& member) = 0;
    // The guild row goes; the members' rows keep their columns.
    virtual bool RemoveGuild(const std::string& guild) = 0;
};

}  // namespace zarvo
