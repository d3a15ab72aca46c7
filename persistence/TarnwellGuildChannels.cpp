#include "persistence/TarnwellGuildChannels.hpp"

#include "persistence/Database.hpp"

namespace zarvo {

void TarnwellGuildChannels::MayJoin(const std::string& username, const std::string& channel,
                                    std::function<void(StoreResult<bool>)> done) {
    worker_->Run<bool>(
        [username, channel] {
            return Database::ExecuteScalar(
                       "SELECT NOT EXISTS(SELECT 1 FROM guild_info WHERE lower(name)=lower(@channel)) "
                       "OR EXISTS(SELECT 1 FROM characters WHERE lower(account)=lower(@user) "
                       "AND lower(guild)=lower(@channel) AND deleted=0)",
                       {{"@channel", channel}, {"@user", username}})
                .AsBool();
        },
        std::move(done));
}

}  // namespace zarvo
