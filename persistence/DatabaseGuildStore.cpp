/*
 * Turns each guild action into a piece of SQL work that Write queues on the database worker, and
 * passes a plain yes or no back to the caller. The bodies run later on another thread, so they
 * capture their strings by value. Write also counts the pending writes per character row, from the
 * call until the answer, and WritingRowOf reads that count. Actions that touch no guild columns of
 * a single character pass an empty row name and are not counted.
 */
#include "persistence/DatabaseGuildStore.hpp"

#include <string>
#include <utility>

#include "persistence/Database.hpp"

namespace zarvo {
namespace {

// Sets guild and rank whatever guild the row held before, and does nothing when no such character
// exists.
void WriteMembership(const std::string& guild, const std::string& member, GuildRank rank) {
    Database::ExecuteNonQuery("UPDATE characters SET guild=@guild, guildRank=@rank WHERE name=@member",
                              {{"@guild", guild}, {"@rank", static_cast<std::int64_t>(rank)}, {"@member", member}});
}

}  // namespace

DatabaseGuildStore::DatabaseGuildStore(std::shared_ptr<DatabaseWorker> worker) : worker_(std::move(worker)) {}

void DatabaseGuildStore::Write(const std::string& row, std::function<bool()> body, Done done) {
    // Counted before the work is queued, so WritingRowOf is true as soon as the call returns. It
    // is a count because writes can overlap: with two pending for one character, the first answer
    // leaves 1 and the row still counts as being written.
    if (!row.empty()) ++(*writing_)[row];
    const std::weak_ptr<std::map<std::string, int>> writing = writing_;
    worker_->Run<bool>(
        [body = std::move(body)] {
            bool result = false;
            Database::RunInTransaction([&] { result = body(); });  // a failure is logged and rolled back there
            return result;
        },
        [writing, row, done = std::move(done)](StoreResult<bool> r) {
            if (const auto rows = writing.lock(); rows && !row.empty())
                if (auto it = rows->find(row); it != rows->end() && --it->second <= 0) rows->erase(it);
            // Runs after the count went down, so a callback that asks WritingRowOf no longer sees
            // its own write. An error from the worker and a false from the body both arrive as
            // false.
            if (done) done(r.IsOk() && r.Value());
        });
}

bool DatabaseGuildStore::WritingRowOf(const std::string& character) const { return writing_->count(character) != 0; }

void DatabaseGuildStore::CreateGuild(const std::string& guild, const std::string& founder, Done done) {
    Write(
        founder,
        [guild, founder] {
            // Letter case ignored: a guild's chat channel is found by its name without case, so
            // "knights" beside "Knights" would share it.
            const bool taken =
                Database::ExecuteScalar("SELECT EXISTS(SELECT 1 FROM guild_info WHERE lower(name)=lower(@name)) "
                                        "OR EXISTS(SELECT 1 FROM characters WHERE lower(guild)=lower(@name))",
                                        {{"@name", guild}})
                    .AsBool();
            // Nothing was written yet, so the transaction ends without a change and the caller
            // gets false.
            if (taken) return false;
            Database::ExecuteNonQuery("INSERT INTO guild_info (name, notice) VALUES (@name, '')", {{"@name", guild}});
            WriteMembership(guild, founder, GuildRank::Master);
            return true;
        },
        std::move(done));
}

void DatabaseGuildStore::AddMember(const std::string& guild, const std::string& member, GuildRank rank, Done done) {
    Write(
        member,
        [guild, member, rank] {
            WriteMembership(guild, member, rank);
            return true;
        },
        std::move(done));
}

void DatabaseGuildStore::SaveNotice(const std::string& guild, const std::string& notice, Done done) {
    Write(
        "",
        [guild, notice] {
            Database::ExecuteNonQuery("INSERT OR REPLACE INTO guild_info (name, notice) VALUES (@name, @notice)",
                                      {{"@name", guild}, {"@notice", notice}});
            return true;
        },
        std::move(done));
}

void DatabaseGuildStore::SetMemberRank(const std::string& guild, const std::string& member, GuildRank rank,
                                       Done done) {
    Write(
        member,
        [guild, member, rank] {
            // The guild condition keeps a late rank change from touching someone who has meanwhile
            // left or joined another guild; the answer is true even if no row matched.
            Database::ExecuteNonQuery(
                "UPDATE characters SET guildRank=@rank WHERE name=@member AND guild=@guild",
                {{"@rank", static_cast<std::int64_t>(rank)}, {"@member", member}, {"@guild", guild}});
            return true;
        },
        std::move(done));
}

void DatabaseGuildStore::RemoveMember(const std::string& guild, const std::string& member, Done done) {
    Write(
        member,
        [guild, member] {
            Database::ExecuteNonQuery("UPDATE characters SET guild='', guildRank=0 WHERE name=@member AND guild=@guild",
                                      {{"@member", member}, {"@guild", guild}});
            return true;
        },
        std::move(done));
}

void DatabaseGuildStore::RemoveGuild(const std::string& guild, Done done) {
    Write(
        "",
        [guild] {
            // Removes the guild_info row only. While any character row still names the guild,
            // CreateGuild keeps refusing that name.
            Database::RemoveGuild(guild);
            return true;
        },
        std::move(done));
}

void DatabaseGuildStore::ReturnGold(const std::string& character, std::int64_t gold, Done done) {
    Write(
        "",
        [character, gold] {
            // Adds to the stored amount instead of setting one, so the balance need not be known
            // here.
            Database::ExecuteNonQuery("UPDATE characters SET gold=gold+@gold WHERE name=@name AND deleted=0",
                                      {{"@gold", gold}, {"@name", character}});
            return true;
        },
        std::move(done));
}

}  // namespace zarvo
