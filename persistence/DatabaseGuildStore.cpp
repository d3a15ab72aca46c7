#include "persistence/DatabaseGuildStore.hpp"

#include <functional>
#include <string>

#include "framework/logging/Logs.hpp"
#include "persistence/Database.hpp"

namespace zarvo {
namespace {

// Runs `body` in one transaction; false (logged by the transaction) when it raised.
bool Transaction(const std::function<bool()>& body) {
    bool result = false;
    try {
        Database::RunInTransaction([&] { result = body(); });
    } catch (const std::exception&) {
        return false;
    }
    return result;
}

void WriteMembership(const std::string& guild, const std::string& member, GuildRank rank) {
    Database::ExecuteNonQuery("UPDATE characters SET guild=@guild, guildRank=@rank WHERE name=@member",
                              {{"@guild", guild}, {"@rank", static_cast<std::int64_t>(rank)}, {"@member", member}});
}

}  // namespace

bool DatabaseGuildStore::CreateGuild(const std::string& guild, const std::string& founder) {
    return Transaction([&] {
        // Letter case ignored: a guild's chat channel is found by its name without case, so
        // "knights" beside "Knights" would share it.
        const bool taken = Database::ExecuteScalar("SELECT EXISTS(SELECT 1 FROM guild_info WHERE lower(name)=lower(@name)) "
                                                   "OR EXISTS(SELECT 1 FROM characters WHERE lower(guild)=lower(@name))",
                                                   {{"@name", guild}})
                               .AsBool();
        if (taken) return false;
        Database::ExecuteNonQuery("INSERT INTO guild_info (name, notice) VALUES (@name, '')", {{"@name", guild}});
        WriteMembership(guild, founder, GuildRank::Master);
        return true;
    });
}

bool DatabaseGuildStore::AddMember(const std::string& guild, const std::string& member, GuildRank rank) {
    return Transaction([&] {
        WriteMembership(guild, member, rank);
        return true;
    });
}

bool DatabaseGuildStore::SaveNotice(const std::string& guild, const std::string& notice) {
    return Transaction([&] {
        Database::ExecuteNonQuery("INSERT OR REPLACE INTO guild_info (name, notice) VALUES (@name, @notice)",
                                  {{"@name", guild}, {"@notice", notice}});
        return true;
    });
}

bool DatabaseGuildStore::SetMemberRank(const std::string& guild, const std::string& member, GuildRank rank) {
    return Transaction([&] {
        Database::ExecuteNonQuery("UPDATE characters SET guildRank=@rank WHERE name=@member AND guild=@guild",
                                  {{"@rank", static_cast<std::int64_t>(rank)}, {"@member", member}, {"@guild", guild}});
        return true;
    });
}

bool DatabaseGuildStore::RemoveMember(const std::string& guild, const std::string& member) {
    return Transaction([&] {
        Database::ExecuteNonQuery("UPDATE characters SET guild='', guildRank=0 WHERE name=@member AND guild=@guild",
                                  {{"@member", member}, {"@guild", guild}});
        return true;
    });
}

bool DatabaseGuildStore::RemoveGuild(const std::string& guild) {
    return Transaction([&] {
        Database::RemoveGuild(guild);
        return true;
    });
}

}  // namespace zarvo
