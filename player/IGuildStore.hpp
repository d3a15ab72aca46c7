#pragma once
// The guild rows of the game database as the guild actions need them: founding a guild
// under a free name, its notice, members' rows, and the end of a guild. A member's row
// changes at once when it joins, founds, leaves or is kicked, so what reads the rows (the
// master's guild chat channels) need not wait for the character save; a present member's
// rank is stored by that save. The database implements it off the main loop: each
// operation is one transaction, run after every write asked before it, and its answer
// (false when it failed, logged, having changed nothing) comes later on the main loop,
// never during the call, in the order of the calls. Called on the main loop only.
//
// While a write of a character's row is under way, a save of that character taken before
// the answer must not put back the guild columns it had before: WritingRowOf tells the
// save to leave them as the write leaves them.
#include <cstdint>
#include <functional>
#include <string>

#include "world/social/GuildMember.hpp"

namespace zarvo {

class IGuildStore {
public:
    using Done = std::function<void(bool written)>;

    virtual ~IGuildStore() = default;
    // Takes the name for a new guild with an empty notice and makes `founder`'s row its
    // master: false when a guild row or any character already uses it, letter case ignored.
    virtual void CreateGuild(const std::string& guild, const std::string& founder, Done done) = 0;
    virtual void SaveNotice(const std::string& guild, const std::string& notice, Done done) = 0;
    // The row of a character who joins `guild`: that guild at `rank`.
    virtual void AddMember(const std::string& guild, const std::string& member, GuildRank rank, Done done) = 0;
    // The row of a member of `guild`: its new rank.
    virtual void SetMemberRank(const std::string& guild, const std::string& member, GuildRank rank, Done done) = 0;
    virtual void RemoveMember(const std::string& guild, const std::string& member, Done done) = 0;
    // The guild row goes; the members' rows keep their columns.
    virtual void RemoveGuild(const std::string& guild, Done done) = 0;
    // Gold handed back to a character's row (a founding fee whose founding was refused
    // after the founder left).
    virtual void ReturnGold(const std::string& character, std::int64_t gold, Done done) = 0;
    // True from the call of a write of that character's guild columns until its answer.
    virtual bool WritingRowOf(const std::string& character) const = 0;
};

}  // namespace zarvo
