// Guild actions as the wire delivers the commands, over a real SQLite file: founding at a
// guild manager, invitations and their wait, kick, promotion and demotion of present and
// absent members, the notice, leaving, dissolving, and members going offline.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "persistence/Database.hpp"
#include "persistence/DatabaseGuildStore.hpp"
#include "player/social/Guilds.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/persistence/StoreMainLoop.hpp"
#include "tests/player/PlayerActionsFixture.hpp"
#include "world/creatures/Npc.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// Stands in for the game's chat so that a test can compare both the text and the receiver of a
// refusal; each message is kept under the name of the player it was meant for.
class RecordingChat : public IPlayerChat {
public:
    void TargetMsgInfo(Player& player, const std::string& message) override {
        lines.emplace_back(player.Owner().Name(), message);
    }
    // Receiver name first, then text, in order of arrival. It fills up over the whole test, so a
    // comparison covers the messages of all players so far.
    std::vector<std::pair<std::string, std::string>> lines;
};

// Joins the player fixture to a real guild store. The worker does the writes, but their answers
// run only when a test calls Answer, so a test can look at the moment between a stored row and the
// players hearing of it.
class PlayerGuildTest : public PlayerActionsFixture {
protected:
    void SetUp() override {
        PlayerActionsFixture::SetUp();
        Database::OpenAt(folder.Path() / "Database.sqlite");
        // The services get plain addresses of fixture members, which is enough because the fixture
        // object outlives TearDown.
        PlayerServices::Current().guilds = &store;
        PlayerServices::Current().chat = &chat;
        manager = &engine::GameObject::Create("Guild manager").AddComponent<Npc>();
        manager->offersGuildManagement = true;
        Frame();
    }
    void TearDown() override {
        // The order matters: open answers run while their players still exist, then the worker
        // stops, and only after that is the database reset, so no write can meet a closed
        // database.
        Answer();
        worker->Stop();
        PlayerActionsFixture::TearDown();
        Database::ResetForTests();
    }

    // Runs the guild store's answers until none is left (an answer may let a waiting command
    // write again).
    void Answer() {
        // WaitIdle lets the queued writes finish, and Run then runs their answers. A count other
        // than 0 asks for another pass, since an answer may have queued a new write; the loop ends
        // on the first pass that ran nothing.
        do worker->WaitIdle();
        while (loop.Run() != 0);
    }
    // A command as the wire delivers it, its writes answered; SendUnanswered leaves them out.
    template <auto Method, class... A>
    void Send(std::size_t i, const engine::net::Remote<Method>& remote, A&&... args) {
        SendUnanswered(i, remote, std::forward<A>(args)...);
        Answer();
    }
    // Leaves the writes unanswered, so several commands can be put in flight before Answer is
    // called. Method is deduced from the remote and never spelled out by the caller.
    template <auto Method, class... A>
    void SendUnanswered(std::size_t i, const engine::net::Remote<Method>& remote, A&&... args) {
        // The base class must be named here: a bare Send would find this fixture's own, which
        // calls SendUnanswered again without end.
        PlayerActionsFixture::Send(i, remote, std::forward<A>(args)...);
    }

    // A player at x with gold, next to the guild manager at x = 0 when x is 2.
    std::size_t Add(const std::string& name, float x = 2, std::int64_t gold = 100) { return AddTrader(name, x, gold); }
    // A character row of an absent player.
    static void CharacterRow(const std::string& name, const std::string& guild, GuildRank rank) {
        // The values are given by position, so this list must follow the column order of the
        // characters table; a new column needs a new value here.
        Database::ExecuteNonQuery(
            "INSERT INTO characters VALUES (@name, 'acc', 'Warrior', 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, @guild, "
            "@rank, '', 0)",
            {{"@name", name}, {"@guild", guild}, {"@rank", static_cast<std::int64_t>(rank)}});
    }
    // Reads the single value of a query as an integer, so it serves for gold and rank columns as
    // well as for counts.
    static std::int64_t Count(std::string_view sql, Database::Params params = {}) {
        return Database::ExecuteScalar(sql, params).AsInt64();
    }
    // Brings a player with 100 gold next to the manager and founds with it, which uses up all the
    // gold. It asserts nothing itself, and the founder's target stays on the manager.
    std::size_t Found(const std::string& master, const std::string& guild) {
        const std::size_t m = Add(master);
        P(m).setTarget(manager);
        Send(m, kCmdCreateGuild, guild);
        return m;
    }
    // `inviter` invites `invitee` (targeted, standing next to it) and the invitee accepts.
    void Join(std::size_t inviter, std::size_t invitee) {
        // Steps past the wait of three seconds between invitations, so that one inviter can call
        // Join twice in a row. Afterwards the inviter's target is the invitee, so a command at the
        // manager needs the target set again.
        Advance(3);
        P(inviter).setTarget(&P(invitee));
        Send(inviter, kCmdGuildInviteTarget);
        Send(invitee, kCmdGuildInviteAccept);
    }
    // Reads the rank from player i's own copy of the guild, which shows whether a change reached
    // that player. An unknown name gives index -1, which turns into a huge unsigned number that
    // at() refuses.
    GuildRank RankOf(std::size_t i, const std::string& name) {
        const auto& members = *P(i).guild.members;
        return members.at(std::size_t(P(i).guild.GetMemberIndex(name))).rank;
    }

    // The order of these members is needed: the worker is built from the loop and the store from
    // the worker. Destruction runs backwards, so the folder with the database file goes last.
    engine::sql::test::TempFolder folder;
    StoreMainLoop loop;  // the store's answers, run by Answer
    std::shared_ptr<DatabaseWorker> worker = std::make_shared<DatabaseWorker>(loop.HandOver());
    DatabaseGuildStore store{worker};
    RecordingChat chat;
    Npc* manager = nullptr;
};

TEST_F(PlayerGuildTest, FoundingCostsTheFeeAndTakesAFreeValidName) {
    CharacterRow("Old", "Taken", GuildRank::Master);  // a guild known only from its members
    // This name has a guild_info row but no members, the reverse of "Taken". Both are refused
    // below, so the check has to look at both tables.
    Database::ExecuteNonQuery("INSERT INTO guild_info VALUES ('Rowed', 'hi')");
    // One gold short of the fee of 100, with name and place otherwise in order.
    const std::size_t poor = Add("Poor", 2, 99);
    P(poor).setTarget(manager);
    Send(poor, kCmdCreateGuild, std::string("Paupers"));
    EXPECT_EQ(P(poor).guildName(), "");
    EXPECT_TRUE(chat.lines.empty()) << "99 gold does nothing";

    // At x = 2 the manager counts as 1 away and founding works; at 2.5 it is 1.5 away and does
    // not. The limit therefore lies between the two.
    const std::size_t far = Add("Far", 2.5f);
    P(far).setTarget(manager);
    Send(far, kCmdCreateGuild, std::string("Farland"));
    EXPECT_EQ(P(far).guildName(), "") << "the manager 1.5 away";

    const std::size_t p = Add("Ann");
    P(p).setTarget(manager);
    // The master chat's "Global" is no guild's, and taken names are taken in any case.
    const char* refused[] = {"ab", "bad name", "Taken", "Rowed", "Global", "gLoBaL", "taken", "ROWED"};
    // Each refusal must leave the 100 gold untouched, or the next name would fail for lack of gold
    // and no longer test the name.
    for (const char* name : refused) {
        Send(p, kCmdCreateGuild, std::string(name));
        EXPECT_EQ(P(p).guildName(), "") << name;
        EXPECT_EQ(P(p).gold(), 100) << name;
    }
    // Eight names give eight messages, all to Ann. The list also shows that the poor and the
    // distant player were refused without a word.
    EXPECT_EQ(chat.lines, (std::vector<std::pair<std::string, std::string>>(std::size(refused),
                                                                          {"Ann", "Guild name invalid!"})));
    // The one row is "Rowed" from the setup above.
    EXPECT_EQ(Count("SELECT Count(*) FROM guild_info"), 1) << "nothing was founded";

    // The spaces around the name are cut off before it is checked and stored, although a space
    // inside a name, as in "bad name", is refused.
    Send(p, kCmdCreateGuild, std::string("  Knights "));
    EXPECT_EQ(P(p).guildName(), "Knights");
    EXPECT_EQ(P(p).gold(), 0);
    ASSERT_TRUE(P(p).guild.members);
    EXPECT_EQ(P(p).guild.members->size(), 1u);
    EXPECT_EQ(RankOf(p, "Ann"), GuildRank::Master);
    EXPECT_EQ(Count("SELECT Count(*) FROM guild_info WHERE name='Knights' AND notice=''"), 1);
    EXPECT_TRUE(Logged("Ann created guild: Knights"));
    EXPECT_EQ(Guilds(p), std::vector<Guild>{P(p).guild}) << "the client is told";
}

// The store writes off the main loop: a command's change reaches the players (and so the
// guild chat channel their clients join) only once its row is stored, and a command that
// arrives meanwhile waits and then sees that change.
TEST_F(PlayerGuildTest, PlayersAreToldOnlyOfStoredRowsAndLaterCommandsWait) {
    // The row has to exist beforehand, because the founding's result is read back from it below.
    CharacterRow("Ann", "", GuildRank::Member);
    const std::size_t ann = Add("Ann"), ben = Add("Ben");
    P(ann).setTarget(manager);
    SendUnanswered(ann, kCmdCreateGuild, std::string("Knights"));
    P(ann).setTarget(&P(ben));
    SendUnanswered(ann, kCmdGuildInviteTarget);
    // Only waits for the writes and does not run the loop. The row is now stored while no player
    // has heard of it, which is the gap the next checks look at.
    worker->WaitIdle();
    EXPECT_EQ(Database::ExecuteScalar("SELECT guild || ':' || guildRank FROM characters WHERE name='Ann'").AsText(),
              "Knights:" + std::to_string(static_cast<int>(GuildRank::Master)));
    EXPECT_EQ(P(ann).guildName(), "") << "not told before the answer";
    EXPECT_TRUE(Guilds(ann).empty());
    EXPECT_EQ(P(ann).gold(), 0) << "the fee is paid at once";
    EXPECT_EQ(P(ben).guildInviteFrom(), "") << "the invitation waits for the founding";
    Answer();
    EXPECT_EQ(P(ann).guildName(), "Knights");
    EXPECT_EQ(P(ben).guildInviteFrom(), "Ann") << "and then finds Ann in her guild";
}

TEST_F(PlayerGuildTest, ARefusedFoundingHandsTheFeeBackAlsoToAFounderWhoLeft) {
    CharacterRow("Old", "Taken", GuildRank::Master);
    CharacterRow("Gone", "", GuildRank::Member);  // 0 gold stored
    const std::size_t ann = Add("Ann"), gone = Add("Gone");
    P(gone).setTarget(manager);
    // Differs from "Taken" only in case. Gone pays 100 at once, so the row saved on leaving holds
    // 0 gold.
    SendUnanswered(gone, kCmdCreateGuild, std::string("taken"));
    WorldNetwork::Get().Unspawn(P(gone).Owner());  // saved with the fee paid
    // Drops the last entry, so the player who leaves must be the one added last; Ann's index stays
    // valid.
    players.pop_back();
    Frame();
    P(ann).setTarget(manager);
    SendUnanswered(ann, kCmdCreateGuild, std::string("TAKEN"));
    // Both refusals are answered here. Ann is present and gets her gold and a message; Gone is
    // absent, so the 100 goes into the stored row and nobody is told.
    Answer();
    EXPECT_EQ(P(ann).gold(), 100);
    EXPECT_EQ(chat.lines, (std::vector<std::pair<std::string, std::string>>{{"Ann", "Guild name invalid!"}}));
    EXPECT_EQ(Count("SELECT gold FROM characters WHERE name='Gone'"), 100);
    EXPECT_EQ(Count("SELECT Count(*) FROM guild_info"), 0);
}

TEST_F(PlayerGuildTest, InvitationsNeedARankThatInvitesAndWaitThreeSeconds) {
    const std::size_t ann = Found("Ann", "Knights");
    const std::size_t ben = Add("Ben"), cat = Add("Cat"), dan = Add("Dan");
    Join(ann, ben);
    EXPECT_EQ(P(ben).guildName(), "Knights");
    EXPECT_EQ(RankOf(ann, "Ben"), GuildRank::Member);
    EXPECT_EQ(P(ben).guildInviteFrom(), "");
    EXPECT_TRUE(Logged("Ann invited Ben to guild"));
    EXPECT_TRUE(Logged("Ann added Ben to guild: Knights"));

    // With the wait over, Ben's rank is what is left to refuse him.
    Advance(3);
    P(ben).setTarget(&P(cat));
    Send(ben, kCmdGuildInviteTarget);
    EXPECT_EQ(P(cat).guildInviteFrom(), "") << "a member does not invite";

    P(ann).setTarget(&P(cat));
    Send(ann, kCmdGuildInviteTarget);
    EXPECT_EQ(P(cat).guildInviteFrom(), "Ann");
    Advance(2.5);
    P(ann).setTarget(&P(dan));
    Send(ann, kCmdGuildInviteTarget);
    EXPECT_EQ(P(dan).guildInviteFrom(), "") << "within 3 s of the last invitation";
    // 2.5 + 0.5 is exactly 3, so the full wait is already enough. The refused try did not start
    // the wait anew, or this one would fail too.
    Advance(0.5);
    Send(ann, kCmdGuildInviteTarget);
    EXPECT_EQ(P(dan).guildInviteFrom(), "Ann");
    Send(dan, kCmdGuildInviteDecline);
    EXPECT_EQ(P(dan).guildInviteFrom(), "");
    EXPECT_EQ(P(dan).guildName(), "");
    // Two members, Ann and Ben: Cat's open invitation and Dan's declined one add nobody.
    for (std::size_t i : {ann, ben}) EXPECT_EQ(P(i).guild.members->size(), 2u) << i;
}

TEST_F(PlayerGuildTest, KickPromoteAndDemoteReachPresentMembersAndAbsentRows) {
    const std::size_t ann = Found("Ann", "Knights");
    const std::size_t ben = Add("Ben"), cat = Add("Cat");
    Join(ann, ben);
    Join(ann, cat);
    // An absent member, as a character load would list it.
    CharacterRow("Zed", "Knights", GuildRank::Member);
    Guild withZed = P(ann).guild;
    withZed.AddMember("Zed", 5, GuildRank::Member);
    withZed.SetOnline("Zed", false);
    // Hands the list to the present members, so they count Zed although no such player is in the
    // world. Before "::" the compiler looks for types and namespaces, so this names the class and
    // not the fixture's Guilds function.
    Guilds::Broadcast("Knights", withZed);

    Send(ben, kCmdGuildKick, std::string("Cat"));
    EXPECT_EQ(P(cat).guildName(), "Knights") << "a member kicks no one";

    Send(ann, kCmdGuildPromote, std::string("Ben"));
    Send(ann, kCmdGuildPromote, std::string("Zed"));
    // Read from Cat's copy, so the promotion has reached a member who took no part in it.
    EXPECT_EQ(RankOf(cat, "Ben"), GuildRank::Vice);
    EXPECT_EQ(Count("SELECT guildRank FROM characters WHERE name='Zed'"), 1);
    EXPECT_TRUE(Logged("Ann promoted Ben in guild: Knights"));
    // Ben is already a vice, the highest rank a promotion gives.
    Send(ann, kCmdGuildPromote, std::string("Ben"));
    EXPECT_EQ(RankOf(ann, "Ben"), GuildRank::Vice) << "never to master";
    Send(ann, kCmdGuildDemote, std::string("Zed"));
    EXPECT_EQ(Count("SELECT guildRank FROM characters WHERE name='Zed'"), 0);

    Send(ben, kCmdGuildKick, std::string("Cat"));  // a vice kicks a member
    EXPECT_EQ(P(cat).guildName(), "");
    EXPECT_EQ(P(cat).guild, Guild{});
    EXPECT_EQ(Guilds(cat).back(), OverTheWire(Guild{})) << "the kicked member's client gets an empty guild";
    EXPECT_TRUE(Logged("Ben kicked Cat from guild: Knights"));
    Send(ben, kCmdGuildKick, std::string("Ann"));
    EXPECT_EQ(P(ann).guildName(), "Knights") << "the master stays";

    Send(ann, kCmdGuildKick, std::string("Zed"));
    // The row itself stays; only its guild is emptied and its rank set back to 0.
    EXPECT_EQ(Count("SELECT Count(*) FROM characters WHERE name='Zed' AND guild='' AND guildRank=0"), 1);
    for (std::size_t i : {ann, ben}) {
        EXPECT_EQ(P(i).guild.GetMemberIndex("Zed"), -1) << i;
        EXPECT_EQ(P(i).guild.GetMemberIndex("Cat"), -1) << i;
    }
}

// Present members' rows follow every change of membership at once: the master's guild chat
// channels read them, and the character save may be minutes away.
TEST_F(PlayerGuildTest, MembershipReachesPresentMembersRowsAtOnce) {
    for (const char* name : {"Ann", "Ben", "Cat"}) CharacterRow(name, "", GuildRank::Member);
    // Joins both columns into one text, such as "Knights:0" for a plain member; ":0" means no
    // guild and the lowest rank. One comparison then covers both.
    const auto row = [](const std::string& name) {
        return Database::ExecuteScalar("SELECT guild || ':' || guildRank FROM characters WHERE name=@n", {{"@n", name}})
            .AsText();
    };
    const std::size_t ann = Found("Ann", "Knights");
    EXPECT_EQ(row("Ann"), "Knights:" + std::to_string(static_cast<int>(GuildRank::Master)));
    const std::size_t ben = Add("Ben"), cat = Add("Cat");
    Join(ann, ben);
    Join(ann, cat);
    const std::string member = "Knights:" + std::to_string(static_cast<int>(GuildRank::Member));
    EXPECT_EQ(row("Ben"), member);
    EXPECT_EQ(row("Cat"), member);
    Send(ben, kCmdLeaveGuild);
    Send(ann, kCmdGuildKick, std::string("Cat"));
    EXPECT_EQ(P(cat).guildName(), "");
    EXPECT_EQ(row("Ben"), ":0");
    EXPECT_EQ(row("Cat"), ":0");
}

TEST_F(PlayerGuildTest, TheNoticeHasAtMostThirtyUnitsAndWaitsFiveSeconds) {
    const std::size_t ann = Found("Ann", "Knights");
    const std::size_t ben = Add("Ben");
    Join(ann, ben);
    Advance(3);
    const std::string thirty(30, 'n');
    // 31 characters, one too many. Neither this refusal nor Ben's starts the wait, since Ann's
    // next notice passes with no time in between.
    Send(ann, kCmdSetGuildNotice, thirty + "n");
    EXPECT_EQ(P(ann).guild.notice, "");
    Send(ben, kCmdSetGuildNotice, std::string("members may not"));
    EXPECT_EQ(P(ann).guild.notice, "");
    const std::string korean = "공지사항입니다\n오늘 밤 레이드";  // 15 units, a line break
    // In UTF-8 this text takes 42 bytes, 13 syllables of 3 and 3 single ones, yet it passes, so
    // the limit of 30 does not count bytes.
    Send(ann, kCmdSetGuildNotice, korean);
    EXPECT_EQ(P(ben).guild.notice, korean);
    EXPECT_EQ(Database::ExecuteScalar("SELECT notice FROM guild_info WHERE name='Knights'").AsText(), korean);
    // The log writes the line break as the four characters \x0a, which keeps the entry on one
    // line.
    EXPECT_TRUE(Logged("Ann changed guild notice to: 공지사항입니다\\x0a오늘 밤 레이드"));
    Advance(4.75);
    Send(ann, kCmdSetGuildNotice, thirty);
    EXPECT_EQ(P(ann).guild.notice, korean) << "within 5 s of the last notice";
    // 4.75 + 0.25 is exactly 5, which is enough, and a notice of exactly 30 characters is
    // accepted.
    Advance(0.25);
    Send(ann, kCmdSetGuildNotice, thirty);
    EXPECT_EQ(P(ben).guild.notice, thirty);
}

TEST_F(PlayerGuildTest, LeavingDissolvingAndGoingOffline) {
    const std::size_t ann = Found("Ann", "Knights");
    const std::size_t cat = Add("Cat");
    // Ben is added last because pop_back below removes the last player; Ann and Cat keep their
    // indices.
    const std::size_t ben = Add("Ben");
    Join(ann, cat);
    Join(ann, ben);
    Send(ann, kCmdLeaveGuild);
    EXPECT_EQ(P(ann).guildName(), "Knights") << "the master does not leave";
    // Join left the target on Ben. With the manager targeted again, the other members are what
    // stops the dissolving.
    P(ann).setTarget(manager);
    Send(ann, kCmdTerminateGuild);
    EXPECT_EQ(P(ann).guildName(), "Knights") << "members remain";

    // Ben's object is destroyed on the server: the others see him offline.
    WorldNetwork::Get().Unspawn(P(ben).Owner());
    players.pop_back();
    Frame();
    // Going offline changes only the flag; Ben stays in the list, so he would still count as a
    // member.
    for (std::size_t i : {ann, cat}) {
        const auto& members = *P(i).guild.members;
        EXPECT_FALSE(members.at(std::size_t(P(i).guild.GetMemberIndex("Ben"))).online) << i;
        EXPECT_TRUE(members.at(std::size_t(P(i).guild.GetMemberIndex("Ann"))).online) << i;
    }
    // Takes Ben out of the list the players hold, so that once Cat has left too, Ann is alone and
    // may dissolve the guild.
    Guild withoutBen = P(ann).guild;
    withoutBen.RemoveMember("Ben");
    Guilds::Broadcast("Knights", withoutBen);

    Send(cat, kCmdLeaveGuild);
    EXPECT_EQ(P(cat).guildName(), "");
    EXPECT_EQ(P(ann).guild.members->size(), 1u);
    Send(ann, kCmdTerminateGuild);
    EXPECT_EQ(P(ann).guildName(), "");
    EXPECT_EQ(Count("SELECT Count(*) FROM guild_info WHERE name='Knights'"), 0);
    Guilds::Broadcast("Knights", withoutBen);  // a stale list still naming Ann and Cat
    EXPECT_EQ(P(cat).guildName(), "") << "a broadcast never pulls a player into a guild";
    EXPECT_EQ(P(ann).guildName(), "");
}

}  // namespace
}  // namespace zarvo::test
