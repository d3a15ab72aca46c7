// The game's guild rule for chat channels over a real database file: a guild's channel
// admits the characters in it (the guild's name in any letter case), not their accounts'
// other characters, and membership the guild store writes (on the same worker) counts as
// soon as it is answered, without waiting for the character save; a write asked before the
// worker stops is committed.
#include "persistence/TarnwellGuildChannels.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "persistence/DatabaseGuildStore.hpp"
#include "tests/persistence/DatabaseFixture.hpp"

namespace zarvo::test {
namespace {

class GuildChannelsTest : public DatabaseFixture {
protected:
    void AddCharacter(const std::string& name, const std::string& account, const std::string& guild, int deleted = 0) {
        Database::ExecuteNonQuery(
            "INSERT INTO characters VALUES (@name, @account, 'Warrior', 0, 0, 1, 10, 10, 1, 1, 0, 0, 0, 0, 0, @guild, "
            "0, '', @deleted)",
            {{"@name", name}, {"@account", account}, {"@guild", guild}, {"@deleted", deleted}});
    }
    // Runs the answers the worker handed over.
    void RunHanded() {
        for (auto& action : handed) action();
        handed.clear();
    }
    void Drain() {
        worker->WaitIdle();
        RunHanded();
    }
    // A guild write of `store`, answered.
    bool Written(const std::function<void(IGuildStore::Done)>& write) {
        std::optional<bool> answer;
        write([&](bool written) { answer = written; });
        EXPECT_FALSE(answer.has_value()) << "answered during the call";
        Drain();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(false);
    }
    bool MayJoin(const std::string& user, const std::string& channel) {
        std::optional<bool> answer;
        guilds.MayJoin(user, channel, [&](StoreResult<bool> result) { answer = result.Value(); });
        Drain();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(false);
    }

    std::vector<std::function<void()>> handed;  // the worker hands over once it is idle
    std::shared_ptr<DatabaseWorker> worker =
        std::make_shared<DatabaseWorker>([this](std::function<void()> action) { handed.push_back(std::move(action)); });
    TarnwellGuildChannels guilds{worker};
    DatabaseGuildStore store{worker};
};

TEST_F(GuildChannelsTest, GuildChannelsAdmitOnlyTheGuildsCharacters) {
    Database::ExecuteNonQuery("INSERT INTO guild_info VALUES ('Knights', '')");
    Database::ExecuteNonQuery("INSERT INTO guild_info VALUES ('용사들', '')");
    AddCharacter("Arthur", "bob", "Knights");
    AddCharacter("Merlin", "bob", "");  // the same account's other character
    AddCharacter("Gone", "lee", "용사들", 1);
    const struct {
        const char* character;
        const char* channel;
        bool allowed;
    } cases[] = {
        {"Arthur", "knights", true}, {"Arthur", "KNIGHTS", true}, {"Merlin", "Knights", false},
        {"bob", "Knights", false},   {"arthur", "Knights", false}, {"Gone", "용사들", false},
        {"Merlin", "Global", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayJoin(c.character, c.channel), c.allowed) << c.character << " " << c.channel;
}

TEST_F(GuildChannelsTest, MembershipWrittenByTheGuildStoreCountsAtOnce) {
    AddCharacter("Ann", "ann", "");
    AddCharacter("Ben", "ben", "");
    AddCharacter("Cat", "cat", "");
    using D = IGuildStore::Done;
    ASSERT_TRUE(Written([&](D d) { store.CreateGuild("Knights", "Ann", d); }));
    EXPECT_TRUE(MayJoin("Ann", "knights")) << "the founder";
    EXPECT_FALSE(MayJoin("Ben", "Knights"));
    EXPECT_EQ(Database::ExecuteScalar("SELECT guildRank FROM characters WHERE name='Ann'").AsInt64(),
              static_cast<std::int64_t>(GuildRank::Master));

    ASSERT_TRUE(Written([&](D d) { store.AddMember("Knights", "Ben", GuildRank::Member, d); }));
    ASSERT_TRUE(Written([&](D d) { store.AddMember("Knights", "Cat", GuildRank::Member, d); }));
    EXPECT_TRUE(MayJoin("Ben", "Knights")) << "a new member";
    EXPECT_FALSE(Written([&](D d) { store.CreateGuild("KNIGHTS", "Ben", d); })) << "a taken name";
    EXPECT_TRUE(MayJoin("Ben", "Knights")) << "and its row is left as it was";

    ASSERT_TRUE(Written([&](D d) { store.RemoveMember("Knights", "Ben", d); }));  // leaving and a kick write the same
    EXPECT_FALSE(MayJoin("Ben", "Knights")) << "a member who left";
    EXPECT_TRUE(MayJoin("Cat", "Knights"));
    EXPECT_TRUE(MayJoin("Ann", "Knights"));
}

TEST_F(GuildChannelsTest, WritesRunInTheirOrderAndStoppingCommitsThem) {
    AddCharacter("Ann", "ann", "");
    std::vector<std::string> answers;
    const auto note = [&](std::string what) { return [&answers, what](bool ok) { answers.push_back(what + (ok ? "" : "!")); }; };
    store.CreateGuild("Knights", "Ann", note("create"));
    EXPECT_TRUE(store.WritingRowOf("Ann"));
    EXPECT_FALSE(store.WritingRowOf("Ben"));
    store.SaveNotice("Knights", "first", note("notice"));
    store.SaveNotice("Knights", "second", note("notice"));
    store.RemoveMember("Knights", "Ann", note("leave"));
    store.AddMember("Knights", "Ann", GuildRank::Vice, note("join"));
    {
        DatabaseGuildStore gone{worker};  // a store that goes with its write out still answers it
        gone.SaveNotice("Knights", "third", note("gone"));
    }
    worker->Stop();  // as at quit: nothing asked is lost
    EXPECT_EQ(Database::ExecuteScalar("SELECT notice FROM guild_info WHERE name='Knights'").AsText(), "third");
    EXPECT_EQ(Database::ExecuteScalar("SELECT guild || ':' || guildRank FROM characters WHERE name='Ann'").AsText(),
              "Knights:" + std::to_string(static_cast<int>(GuildRank::Vice)));
    RunHanded();
    EXPECT_EQ(answers, (std::vector<std::string>{"create", "notice", "notice", "leave", "join", "gone"}));
    EXPECT_FALSE(store.WritingRowOf("Ann")) << "every write answered";

    store.SaveNotice("Knights", "late", note("late"));
    RunHanded();
    EXPECT_EQ(answers.back(), "late!") << "a write after the stop is refused, not lost silently";
}

}  // namespace
}  // namespace zarvo::test
