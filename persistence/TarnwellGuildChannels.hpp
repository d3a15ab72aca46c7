#pragma once
// The game's guild rule for chat channels over the SQLite database: a channel named after
// a guild of guild_info (letter case ignored) admits a character (not deleted) whose row
// names that guild: the chat asks with the character its user selected, so an account's
// other characters do not count. The query runs on the database worker; the answer
// arrives on the main loop.
#include "framework/master/chat/IGuildChannels.hpp"
#include "persistence/DatabaseWorker.hpp"

#include <memory>

namespace zarvo {

class TarnwellGuildChannels final : public IGuildChannels {
public:
    explicit TarnwellGuildChannels(std::shared_ptr<DatabaseWorker> worker) : worker_(std::move(worker)) {}

    void MayJoin(const std::string& character, const std::string& channel,
                 std::function<void(StoreResult<bool>)> done) override;

private:
    std::shared_ptr<DatabaseWorker> worker_;
};

}  // namespace zarvo
