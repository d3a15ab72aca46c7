#pragma once
// The guild rows of the game database (guild_info, the guild columns of characters) for
// the guild actions on a map server. Every operation is one write transaction on the
// calling thread's connection; a failure is logged, rolled back and answered with false.
#include "player/IGuildStore.hpp"

namespace zarvo {

class DatabaseGuildStore final : public IGuildStore {
public:
    bool CreateGuild(const std::string& guild, const std::string& founder) override;
    bool SaveNotice(const std::string& guild, const std::string& notice) override;
    bool AddMember(const std::string& guild, const std::string& member, GuildRank rank) override;
    bool SetMemberRank(const std::string& guild, const std::string& member, GuildRank rank) override;
    bool RemoveMember(const std::string& guild, const std::string& member) override;
    bool RemoveGuild(const std::string& guild) override;
};

}  // namespace zarvo
