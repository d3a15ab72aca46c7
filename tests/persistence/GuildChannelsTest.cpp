// The game's guild rule for chat channels over a real database file: a guild's channel
// admits the characters in it (the guild's name in any letter case), not their accounts'
// other characters, and membership the guild store writes counts at once, without waiting
// for the character save.
#include "persistence/TarnwellGuildChannels.hpp"

#include <gtest/gtest.h>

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
    bool MayJoin(const std::string& user, const std::string& channel) {
        std::optional<bool> answer;
        guilds.MayJoin(user, channel, [&](StoreResult<bool> result) { answer = result.Value(); });
        worker->WaitIdle();
        for (auto& action : handed) action();
        handed.clear();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(false);
    }

    std::vector<std::function<void()>> handed;  // the worker hands over once it is idle
    std::shared_ptr<DatabaseWorker> worker =
        std::make_shared<DatabaseWorker>([this](std::function<void()> action) { handed.push_back(std::move(action)); });
    TarnwellGuildChannels guilds{worker};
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
    DatabaseGuildStore store;
    ASSERT_TRUE(store.CreateGuild("Knights", "Ann"));
    EXPECT_TRUE(MayJoin("Ann", "knights")) << "the founder";
    EXPECT_FALSE(MayJoin("Ben", "Knights"));
    EXPECT_EQ(Database::ExecuteScalar("SELECT guildRank FROM characters WHERE name='Ann'").AsInt64(),
              static_cast<std::int64_t>(GuildRank::Master));

    ASSERT_TRUE(store.AddMember("Knights", "Ben", GuildRank::Member));
    ASSERT_TRUE(store.AddMember("Knights", "Cat", GuildRank::Member));
    EXPECT_TRUE(MayJoin("Ben", "Knights")) << "a new member";
    EXPECT_FALSE(store.CreateGuild("KNIGHTS", "Ben")) << "a taken name";
    EXPECT_TRUE(MayJoin("Ben", "Knights")) << "and its row is left as it was";

    ASSERT_TRUE(store.RemoveMember("Knights", "Ben"));  // leaving and a kick write the same
    EXPECT_FALSE(MayJoin("Ben", "Knights")) << "a member who left";
    EXPECT_TRUE(MayJoin("Cat", "Knights"));
    EXPECT_TRUE(MayJoin("Ann", "Knights"));
}

}  // namespace
}  // namespace zarvo::test
