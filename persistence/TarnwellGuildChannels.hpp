#pragma once
// The game's guild rule for chat channels over the SQLite database: a channel named after
// a guild of guild_info (letter case ignored) admits the user of an account with a
// character (not deleted) in that guild. The query runs on the database worker; the
// answer arrives on the main loop.
#include "framework/master/chat/IGuildChannels.hpp"
#include "persistence/DatabaseWorker.hpp"

#include <memory>

namespace zarvo {

class TarnwellGuildChannels final : public IGuildChannels {
public:
    explicit TarnwellGuildChannels(std::shared_ptr<DatabaseWorker> worker) : worker_(std::move(worker)) {}

    void MayJoin(const std::string& username, const std::string& channel,
                 std::function<void(StoreResult<bool>)> done) override;

private:
    std::shared_ptr<DatabaseWorker> worker_;
};

}  // namespace zarvo
