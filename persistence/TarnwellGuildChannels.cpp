/*
 * Answers the join question with one scalar query on the database worker: a channel name that no
 * guild row carries is open, and otherwise the character needs a row in that guild.
 */
#include "persistence/TarnwellGuildChannels.hpp"

#include "persistence/Database.hpp"

namespace zarvo {

void TarnwellGuildChannels::MayJoin(const std::string& character, const std::string& channel,
                                    std::function<void(StoreResult<bool>)> done) {
    // Both strings are captured by copy, since the query runs on the worker.
    worker_->Run<bool>(
        [character, channel] {
            return Database::ExecuteScalar(
                       "SELECT NOT EXISTS(SELECT 1 FROM guild_info WHERE lower(name)=lower(@channel)) "
                       "OR EXISTS(SELECT 1 FROM characters WHERE name=@character "
                       "AND lower(guild)=lower(@channel) AND deleted=0)",
                       {{"@channel", channel}, {"@character", character}})
                .AsBool();
        },
        std::move(done));
}

}  // namespace zarvo
