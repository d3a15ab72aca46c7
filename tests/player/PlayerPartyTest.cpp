// Party actions as the wire delivers the commands: invitations and their wait, founding and
// joining, the capacity, kick, leave, dismiss, the leader's switches, and a member's object
// destroyed on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "player/social/Parties.hpp"
#include "tests/player/PlayerActionsFixture.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;
using Names = std::vector<std::string>;

// Sends party commands as clients would, then checks the party stored on each server-side player,
// the server's log and the last party each client received. Members reads one player's own party,
// so the tests compare it across several players to see that a change reached everybody. Join runs
// a whole invite-and-accept exchange and builds the starting party for tests about later commands.
// An inviter must let three seconds pass between invitations, so time is moved on before a further
// one.
class PlayerPartyTest : public PlayerActionsFixture {
protected:
    std::size_t Add(const std::string& name) { return AddTrader(name, 0, 0); }
    // `inviter` invites `invitee` and the invitee accepts; waits out the invitation wait first.
    void Join(std::size_t inviter, std::size_t invitee) {
        // Failures raised inside the calls below carry both names; the trace ends with this
        // function and does not cover the caller's own checks.
        SCOPED_TRACE(P(inviter).Owner().Name() + " invites " + P(invitee).Owner().Name());
        Advance(3);
        Send(inviter, kCmdPartyInvite, P(invitee).Owner().Name());
        Send(invitee, kCmdPartyInviteAccept);
    }
    // A player without a party has no member list; that reads as an empty list, so callers can
    // compare or count without a null check.
    Names Members(std::size_t i) { return P(i).party.members ? *P(i).party.members : Names{}; }
};

TEST_F(PlayerPartyTest, AcceptingFoundsOrJoinsAndEveryPresentMemberGetsTheParty) {
    const std::size_t ann = Add("Ann"), ben = Add("Ben"), cat = Add("Cat");
    Join(ann, ben);
    EXPECT_EQ(Members(ann), (Names{"Ann", "Ben"}));
    EXPECT_TRUE(Logged("Ann invited Ben to party"));
    EXPECT_TRUE(Logged("Ann formed a new party with Ben"));
    EXPECT_EQ(P(ben).partyInviteFrom(), "");
    Join(ben, cat);  // any member invites
    // The log names the party after Ann, its first member, even though Ben sent the invitation.
    EXPECT_TRUE(Logged("Ben added Cat to Ann's party"));
    for (std::size_t i : {ann, ben, cat}) {
        EXPECT_EQ(Members(i), (Names{"Ann", "Ben", "Cat"})) << i;
        // Compares what the client last received with the server's party, so a member who is not
        // told of Cat's arrival fails here.
        EXPECT_EQ(Parties(i).back(), P(i).party) << "client " << i << " is told";
    }
}

TEST_F(PlayerPartyTest, RefusedInvitationsStoreNothing) {
    const std::size_t ann = Add("Ann"), ben = Add("Ben"), cat = Add("Cat");
    Join(ben, cat);
    Advance(3);
    struct Case {
        const char* what;
        std::string name;
        std::size_t invitee;
    };
    // No object exists for the absent name, so that case looks at Ann herself.
    const Case cases[] = {
        {"oneself", "Ann", ann},
        {"a name not present", "Nobody", ann},
        {"a player already in a party", "Cat", cat},
    };
    for (const Case& c : cases) {
        Send(ann, kCmdPartyInvite, c.name);
        EXPECT_EQ(P(c.invitee).partyInviteFrom(), "") << c.what;
        // A refused invitation must not start the wait; the valid one to Dan follows below without
        // any time passing.
        EXPECT_EQ(P(ann).nextRiskyActionTime(), 0) << c.what;
    }
    const std::size_t dan = Add("Dan");
    Send(ann, kCmdPartyInvite, std::string("Dan"));
    EXPECT_EQ(P(dan).partyInviteFrom(), "Ann");
    const std::size_t eve = Add("Eve");
    // At 2.5 s the invitation to Eve is refused, and at 3 s the same command works. The refused
    // attempt therefore must not restart the wait.
    Advance(2.5);
    Send(ann, kCmdPartyInvite, std::string("Eve"));
    EXPECT_EQ(P(eve).partyInviteFrom(), "") << "second invitation within 3 s";
    Advance(0.5);
    Send(ann, kCmdPartyInvite, std::string("Eve"));
    EXPECT_EQ(P(eve).partyInviteFrom(), "Ann");
    Send(eve, kCmdPartyInviteDecline);
    EXPECT_EQ(P(eve).partyInviteFrom(), "");
    EXPECT_TRUE(Members(eve).empty());
}

TEST_F(PlayerPartyTest, AFullPartyTakesNoOneAndALateAcceptOnlyClearsTheInvitation) {
    std::vector<std::size_t> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(Add("M" + std::to_string(i)));
    Party seven;  // formed on the server: the invitations themselves are tested above
    // M0 to M6 are members; M7 and M8 stay outside to compete for the eighth place.
    for (int i = 0; i < 7; ++i) seven.AddMember("M" + std::to_string(i));
    Parties::Broadcast(seven);
    // M7 is invited while the party has 7; M8 joins first and fills it.
    Advance(3);
    Send(ids[1], kCmdPartyInvite, std::string("M7"));
    Join(ids[2], ids[8]);
    ASSERT_EQ(Members(ids[0]).size(), 8u);
    // Capacity is checked again on acceptance: there were seven members when M7 was invited, but
    // there are eight now.
    Send(ids[7], kCmdPartyInviteAccept);
    EXPECT_EQ(P(ids[7]).partyInviteFrom(), "");
    EXPECT_TRUE(Members(ids[7]).empty());
    EXPECT_EQ(Members(ids[0]).size(), 8u);
    Advance(3);
    Send(ids[3], kCmdPartyInvite, std::string("M7"));
    EXPECT_EQ(P(ids[7]).partyInviteFrom(), "") << "a full party invites no one";
}

TEST_F(PlayerPartyTest, KickLeaveAndDismiss) {
    const std::size_t ann = Add("Ann"), ben = Add("Ben"), cat = Add("Cat");
    Join(ann, ben);
    Join(ann, cat);
    // Three members have indices 0 to 2: 0 is Ann herself, 3 is one past the end.
    for (std::int32_t index : {0, 3, -1}) {
        Send(ann, kCmdPartyKick, index);
        EXPECT_EQ(Members(ann).size(), 3u) << index;
    }
    // Index 2 is Cat, whom the leader could kick, so the refusal comes from Ben's role.
    Send(ben, kCmdPartyKick, std::int32_t{2});
    EXPECT_EQ(Members(ann).size(), 3u) << "only the leader kicks";
    Send(ann, kCmdPartyLeave);
    EXPECT_EQ(Members(ann).size(), 3u) << "the leader does not leave";

    Send(ann, kCmdPartyKick, std::int32_t{1});
    EXPECT_TRUE(Logged("Ann kicked Ben from party"));
    EXPECT_TRUE(Members(ben).empty());
    EXPECT_EQ(Members(cat), (Names{"Ann", "Cat"}));
    // The non-leader of a party of two leaves: both parties end.
    Send(cat, kCmdPartyLeave);
    EXPECT_TRUE(Logged("Cat left the party"));
    EXPECT_TRUE(Members(ann).empty());
    EXPECT_TRUE(Members(cat).empty());

    Join(ann, ben);
    Join(ann, cat);
    Send(ben, kCmdPartyDismiss);
    EXPECT_EQ(Members(ann).size(), 3u) << "only the leader dismisses";
    Send(ann, kCmdPartyDismiss);
    EXPECT_TRUE(Logged("Ann dismissed the party"));
    for (std::size_t i : {ann, ben, cat}) {
        EXPECT_EQ(P(i).party, Party{}) << i;
        EXPECT_EQ(Parties(i).back(), OverTheWire(Party{})) << i;
    }
}

TEST_F(PlayerPartyTest, OnlyTheLeaderSetsTheShareSwitches) {
    const std::size_t ann = Add("Ann"), ben = Add("Ben");
    Join(ann, ben);
    Send(ben, kCmdPartySetGoldShare, true);
    Send(ben, kCmdPartySetExperienceShare, true);
    EXPECT_FALSE(P(ann).party.shareGold);
    EXPECT_FALSE(P(ann).party.shareExperience);
    Send(ann, kCmdPartySetGoldShare, true);
    Send(ann, kCmdPartySetExperienceShare, true);
    // Both players' parties must change, not just that of the leader who sent the commands.
    for (std::size_t i : {ann, ben}) {
        EXPECT_TRUE(P(i).party.shareGold) << i;
        EXPECT_TRUE(P(i).party.shareExperience) << i;
    }
}

TEST_F(PlayerPartyTest, AMemberDestroyedOnTheServerLeavesAndALeaderDismisses) {
    const std::size_t ann = Add("Ann");
    for (const char* name : {"Ben", "Cat", "Dan"}) Join(ann, Add(name));
    auto destroy = [&](const std::string& name) {
        const auto it = std::find_if(players.begin(), players.end(),
                                     [&](const Entry& e) { return e.player->Owner().Name() == name; });
        ASSERT_NE(it, players.end());
        WorldNetwork::Get().Unspawn(it->player->Owner());
        // Erasing can shift the entries behind this one, so the rest of the test finds players by
        // name instead of by the indices Add returned.
        players.erase(it);
        Frame();
    };
    auto members = [](const char* name) {
        const Player* p = Player::FindOnline(name);
        return p && p->party.members ? *p->party.members : Names{};
    };
    destroy("Dan");
    EXPECT_TRUE(Logged("Dan left the party"));
    EXPECT_EQ(members("Ben"), (Names{"Ann", "Ben", "Cat"}));
    // Three members are still left, yet the leadership does not pass on: losing Ann ends the party
    // for Ben and Cat.
    destroy("Ann");
    EXPECT_TRUE(Logged("Ann dismissed the party"));
    EXPECT_TRUE(members("Ben").empty());
    EXPECT_TRUE(members("Cat").empty());
    EXPECT_EQ(Player::FindOnline("Ann"), nullptr);
}

}  // namespace
}  // namespace zarvo::test
