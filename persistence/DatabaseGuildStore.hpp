#pragma once
// The guild rows of the game database (guild_info, the guild columns of characters) for
// the guild actions on a map server. Every operation is one write transaction on the
// database worker that the character saves use, so a guild write and a save run in the
// order they were asked, and stopping the worker commits what was asked. A failure is
// logged, rolled back and answered with false. The answers run on the main loop (the
// worker's hand-over) in the order of the calls, also after this store went (what waits
// for them must not wait forever). Called on the main loop only.
#include <map>
#include <memory>

#include "persistence/DatabaseWorker.hpp"
#include "player/IGuildStore.hpp"

namespace zarvo {

class DatabaseGuildStore final : public IGuildStore {
public:
    explicit DatabaseGuildStore(std::shared_ptr<DatabaseWorker> worker);

    void CreateGuild(const std::string& guild, const std::string& founder, Done done) override;
    void SaveNotice(const std::string& guild, const std::string& notice, Done done) override;
    void AddMember(const std::string& guild, const std::string& member, GuildRank rank, Done done) override;
    void SetMemberRank(const std::string& guild, const std::string& member, GuildRank rank, Done done) override;
    void RemoveMember(const std::string& guild, const std::string& member, Done done) override;
    void RemoveGuild(const std::string& guild, Done done) override;
    void ReturnGold(const std::string& character, std::int64_t gold, Done done) override;
    bool WritingRowOf(const std::string& character) const override;

private:
    // Runs `body` in one transaction on the worker; `row` names the character whose guild
    // columns it writes (empty: none).
    void Write(const std::string& row, std::function<bool()> body, Done done);

    std::shared_ptr<DatabaseWorker> worker_;
    // Writes under way per character row; the answers hold it weakly, so one that arrives
    // after the store went counts nothing down.
    std::shared_ptr<std::map<std::string, int>> writing_ = std::make_shared<std::map<std::string, int>>();
};

}  // namespace zarvo
