// The database's queries on guild notices. Rows of guild_info are written by software
// outside this system.
#include "persistence/Database.hpp"

namespace zarvo {

bool Database::GuildExists(const std::string& guild) {
    return ExecuteScalar("SELECT Count(*) FROM guild_info WHERE name=@name", {{"@name", guild}}).AsInt64() == 1;
}

void Database::RemoveGuild(const std::string& guild) {
    RunInTransaction([&] { ExecuteNonQuery("DELETE FROM guild_info WHERE name=@name", {{"@name", guild}}); });
}

}  // namespace zarvo
