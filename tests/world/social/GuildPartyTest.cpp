// Guild names and the guild's and party's member rules.
#include <gtest/gtest.h>

#include "world/social/Guild.hpp"
#include "world/social/Party.hpp"

namespace zarvo {
namespace {

// Length is counted in UTF-16 units after trimming, and 3 to 20 of them are allowed. "가나다" takes
// nine bytes but only three units, while a single emoji already takes two.
TEST(GuildName, LengthInUtf16UnitsForbiddenCharactersAndTrimming) {
    struct Case {
        std::string name;
        bool valid;
    };
    // "a" plus an emoji is 1 + 2 = 3 units and passes. The literal with \xC2\x85 is cut in two
    // because a hex escape takes in the hex digits that follow it, so a "c" written directly
    // behind would become part of the escape.
    std::vector<Case> cases = {
        {"ab", false},
        {"abc", true},
        {std::string(20, 'a'), true},
        {std::string(21, 'a'), false},
        {"가나", false},
        {"가나다", true},  // a Korean letter is one unit
        {"a\xF0\x9F\x98\x80", true},
        {"\xF0\x9F\x98\x80", false},  // a surrogate pair is two units
        {"ab c", false},
        {"abc\x07", false},
        {"ab\xC2\x85"
         "c",
         false},  // blank, control characters
        {"  abc  ", true},
        {" ab ", false},  // trimmed before the rule
    };
    // Each name is four units long, within the limits, so only the appended symbol can cause the
    // refusal.
    for (char c : std::string("~!#$%^&*()=+|\\/:;?<>'\"@")) cases.push_back({std::string("abc") + c, false});
    for (const auto& c : cases) EXPECT_EQ(Guild::IsValidGuildName(c.name), c.valid) << "'" << c.name << "'";
    EXPECT_EQ(Guild::TrimName(" \xE3\x80\x80길드 "), "길드");
}

// The order matters: other tests reach Vice as entry 1 and Joe as entry 3. Two vices are needed to
// try a kick between equal ranks.
Guild MakeGuild() {
    Guild g;
    g.AddMember("Boss", 30, GuildRank::Master);
    g.AddMember("Vice", 20, GuildRank::Vice);
    g.AddMember("Vice2", 20, GuildRank::Vice);
    g.AddMember("Joe", 10, GuildRank::Member);
    return g;
}

TEST(GuildRules, RanksDecideWhoMayInviteKickPromoteAndNotify) {
    const Guild g = MakeGuild();
    EXPECT_TRUE(g.CanInvite("Vice", "Newbie"));
    EXPECT_FALSE(g.CanInvite("Joe", "Newbie"));
    EXPECT_TRUE(g.CanKick("Vice", "Joe"));
    EXPECT_FALSE(g.CanKick("Vice", "Vice2"));
    EXPECT_FALSE(g.CanKick("Vice", "Boss"));
    EXPECT_FALSE(g.CanKick("Boss", "Boss"));
    EXPECT_TRUE(g.CanPromote("Boss", "Joe"));
    EXPECT_FALSE(g.CanPromote("Boss", "Vice"));
    EXPECT_FALSE(g.CanPromote("Vice", "Joe"));
    EXPECT_TRUE(g.CanDemote("Boss", "Vice"));
    EXPECT_FALSE(g.CanDemote("Boss", "Joe"));
    EXPECT_TRUE(g.CanNotify("Vice"));
    EXPECT_FALSE(g.CanNotify("Joe"));
    EXPECT_FALSE(g.CanNotify("Stranger"));
    EXPECT_FALSE(g.CanLeave("Boss"));
    EXPECT_TRUE(g.CanLeave("Joe"));
    // A master may end the guild only when alone in it: refused here with four members, granted to
    // Solo in the next test.
    EXPECT_FALSE(g.CanTerminate("Boss"));
    EXPECT_EQ(g.MasterName(), "Boss");
    EXPECT_EQ(Guild::Capacity, 50);
    EXPECT_EQ(Guild::NoticeMaxLength, 30);
    EXPECT_EQ(Guild::NoticeWaitSeconds, 5);
    EXPECT_EQ(Guild::CreationPrice, 100);
}

TEST(GuildRules, MembersListChangesAndLimits) {
    Guild g;
    // Without a member list the master's name is an empty string; a list that holds no master
    // gives nullopt instead, as the check after DemoteMember("Boss") shows.
    EXPECT_EQ(g.MasterName(), "");
    g.AddMember("Solo", 1, GuildRank::Master);
    ASSERT_TRUE(g.members);
    EXPECT_EQ(g.members->size(), 1u);
    EXPECT_TRUE(g.members->front().online);
    EXPECT_TRUE(g.CanTerminate("Solo"));
    EXPECT_FALSE(g.CanLeave("Solo"));

    g = MakeGuild();
    g.PromoteMember("Joe");
    EXPECT_EQ((*g.members)[3].rank, GuildRank::Vice);
    g.PromoteMember("Joe");  // never to master
    EXPECT_EQ((*g.members)[3].rank, GuildRank::Vice);
    g.DemoteMember("Boss");
    EXPECT_EQ(g.MasterName(), std::nullopt);
    g.AddMember("Joe", 11, GuildRank::Member);
    g.RemoveMember("Joe");  // both entries
    EXPECT_EQ(g.GetMemberIndex("Joe"), -1);
    g.SetOnline("Vice", false);
    EXPECT_FALSE((*g.members)[1].online);

    Guild full;
    full.AddMember("Boss", 1, GuildRank::Master);
    // Counting from 1 leaves room for Boss: 1 + 49 = 50 members, so the invitation fails on the
    // capacity and not on the rank.
    for (int i = 1; i < Guild::Capacity; ++i) full.AddMember("m" + std::to_string(i), 1, GuildRank::Member);
    EXPECT_FALSE(full.CanInvite("Boss", "late"));
}

TEST(PartyRules, FirstMemberLeadsAndEightIsFull) {
    Party p;
    EXPECT_FALSE(p.IsFull());
    EXPECT_FALSE(p.CanInvite("a"));
    for (int i = 0; i < Party::Capacity; ++i) p.AddMember("m" + std::to_string(i));
    EXPECT_EQ(p.Leader(), "m0");
    EXPECT_TRUE(p.IsFull());
    EXPECT_FALSE(p.CanInvite("m0"));
    // Adding m1 to the full party must leave no second copy behind: after the removal seven
    // remain, 8 - 1.
    p.AddMember("m1");
    p.RemoveMember("m1");
    EXPECT_EQ(p.members->size(), 7u);
    EXPECT_TRUE(p.CanInvite("m0"));
    EXPECT_FALSE(p.CanInvite("stranger"));
    EXPECT_FLOAT_EQ(Party::BonusExperiencePerMember, 0.1f);
}

}  // namespace
}  // namespace zarvo
