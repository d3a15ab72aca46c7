// The player's server state machine driven through its commands as the wire carries
// them: movement by destination and by velocity, queued events that a state does or does
// not consume, respawn in and outside the start scene (with the master's grant through a
// stand-in map room), and a state written by someone else.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/content/GameConfig.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

class PlayerStateMachineTest : public MapServerWithPlayers {
protected:
    void SetUp() override {
        MapServerWithPlayers::SetUp();
        config = &engine::GameObject::Create("Config").AddComponent<GameConfig>();
        config->startScene = engine::SceneManager::ActiveSceneName();
        config->startPosition = {9, 9, 0};
        starts.positions = {{-5, 0, 0}, {5, 0, 0}};
        alice = AddPlayer("Alice", "Warrior", [](Player& p) { p.healthRecovery = false; });
    }

    Player& A() { return P(alice); }
    void Kill() {
        A().setHealth(0);
        Frame();
        ASSERT_EQ(A().state(), "DEAD");
    }
    bool WarpEffectSent() const {
        for (const auto& call : clients[0]->calls)
            if (call.hash == kTargetWarpEffect.hash) return true;
        return false;
    }

    GameConfig* config = nullptr;
    std::size_t alice = 0;
};

TEST_F(PlayerStateMachineTest, AVelocityMovesAtOnceAndAZeroVelocityStopsTwoUpdatesLater) {
    Send(alice, kCmdNavigateVelocity, engine::Vector2{3, 4});
    EXPECT_FLOAT_EQ(A().navigateVelocity.x, 0.6f) << "clamped to length 1";
    EXPECT_FLOAT_EQ(A().navigateVelocity.y, 0.8f);
    Frame();
    EXPECT_EQ(A().state(), "MOVING");
    const float x = A().Position2D().x;
    Frame();
    EXPECT_GT(A().Position2D().x, x) << "walks on the velocity";

    Send(alice, kCmdNavigateVelocity, engine::Vector2{0, 0});
    Frame();
    EXPECT_EQ(A().state(), "MOVING") << "the update that applies the velocity skips the move-end test";
    Frame();
    EXPECT_EQ(A().state(), "MOVING");
    Frame();
    EXPECT_EQ(A().state(), "IDLE");
}

TEST_F(PlayerStateMachineTest, OfTwoDestinationsTheLastWinsAndTheWalkEnds) {
    Send(alice, kCmdNavigateDestination, engine::Vector2{10, 0}, 0.0f);
    Send(alice, kCmdNavigateDestination, engine::Vector2{1, 0}, 0.0f);
    Frame();
    EXPECT_EQ(A().state(), "MOVING");
    EXPECT_TRUE(A().cmdEvents.empty()) << "the event fired once";
    Advance(2);
    EXPECT_EQ(A().state(), "IDLE");
    EXPECT_FLOAT_EQ(A().Position2D().x, 1);

    // A position that is no number is refused before it reaches the agent.
    SendAs(alice, alice, kCmdNavigateDestination, engine::Vector2{std::nanf(""), 0}, 0.0f);
    EXPECT_TRUE(A().cmdEvents.empty());
}

TEST_F(PlayerStateMachineTest, EventsAStateDoesNotReachStayQueuedAndItsListedRestIsDiscarded) {
    // In IDLE a respawn is discarded by the fall-through.
    Send(alice, kCmdRespawn);
    EXPECT_TRUE(Logged("Add Respawn event!!"));
    Frame();
    EXPECT_TRUE(A().cmdEvents.empty());
    EXPECT_EQ(A().state(), "IDLE");

    // A destination fires first; the velocity queued with it stays for the next update.
    Send(alice, kCmdNavigateDestination, engine::Vector2{4, 0}, 0.0f);
    Send(alice, kCmdNavigateVelocity, engine::Vector2{0, 1});
    Frame();
    EXPECT_EQ(A().cmdEvents, (std::set<std::string>{"NavigateVelocity"}));
    Frame();
    EXPECT_TRUE(A().cmdEvents.empty());
    EXPECT_EQ(A().state(), "MOVING");

    // While casting, a respawn is discarded and a cancel takes the queued next target.
    const std::size_t bob = AddPlayer("Bob");
    A().SetState("CASTING");
    A().setNextTarget(&P(bob));
    Send(alice, kCmdCancelAction);
    Frame();
    EXPECT_EQ(A().state(), "IDLE");
    EXPECT_EQ(A().target(), &P(bob));
    EXPECT_EQ(A().nextTarget(), nullptr);
}

TEST_F(PlayerStateMachineTest, ADeathWhileCastingKeepsNoTarget) {
    const std::size_t bob = AddPlayer("Bob");
    A().SetState("CASTING");
    A().setNextTarget(&P(bob));
    A().setHealth(0);
    Frame();
    EXPECT_EQ(A().state(), "DEAD");
    EXPECT_EQ(A().target(), nullptr);
    EXPECT_EQ(A().currentSkill(), -1);
}

TEST_F(PlayerStateMachineTest, ARespawnInTheStartSceneRevivesAtHalfHealthOnAStartPosition) {
    A()._healthMax = {101, 0};
    Kill();
    Send(alice, kCmdRespawn);
    Frame();
    Settle();
    EXPECT_EQ(A().state(), "IDLE");
    EXPECT_EQ(A().health(), 50) << "half of 101, to the even neighbour";
    const float x = A().Position2D().x;
    EXPECT_TRUE(x == -5 || x == 5) << x;
    EXPECT_TRUE(WarpEffectSent());
    EXPECT_TRUE(Logged("EventRespawn> call Revive"));
    EXPECT_TRUE(room.requests.empty());

    // Without start positions: the configured one, and an error line.
    starts.positions.clear();
    Kill();
    Send(alice, kCmdRespawn);
    Frame();
    EXPECT_EQ(A().state(), "IDLE");
    EXPECT_FLOAT_EQ(A().Position2D().x, 9);
    EXPECT_TRUE(Logged("No start position in the start scene"));
}

TEST_F(PlayerStateMachineTest, ARespawnElsewhereRevivesOnlyOnTheMastersAnswer) {
    config->startScene = "Village";
    A().Owner().SetPosition({4, 0, 0});
    struct Case {
        const char* what;
        std::optional<bool> answer;  // none: a travel of the account is pending already
        const char* state;
        std::int32_t health;
        float x;
    };
    const Case cases[] = {
        {"granted", true, "IDLE", 50, 4},
        {"refused: at this map's nearest start position", false, "IDLE", 50, 5},
        {"pending", std::nullopt, "DEAD", 0, 5},
    };
    for (const Case& c : cases) {
        Kill();
        room.requests.clear();
        room.pending = !c.answer;
        Send(alice, kCmdRespawn);
        Frame();
        EXPECT_EQ(A().state(), "DEAD") << c.what << ": nothing before the answer";
        EXPECT_EQ(A().health(), 0) << c.what;
        if (c.answer) {
            ASSERT_EQ(room.requests.size(), 1u) << c.what;
            EXPECT_EQ(room.requests[0].map, "Village");
            EXPECT_FLOAT_EQ(room.requests[0].position.x, 9);
            room.requests[0].done(*c.answer);
        }
        Frame();
        EXPECT_EQ(A().state(), c.state) << c.what;
        EXPECT_EQ(A().health(), c.health) << c.what;
        EXPECT_FLOAT_EQ(A().Position2D().x, c.x) << c.what;
        A().setHealth(100);
        Frame();
        Frame();
    }
    // An answer for a player that is gone does nothing.
    Kill();
    room.pending = false;
    room.requests.clear();
    Send(alice, kCmdRespawn);
    Frame();
    ASSERT_EQ(room.requests.size(), 1u);
    network.Unspawn(A().Owner());
    Frame();
    room.requests[0].done(true);
}

TEST_F(PlayerStateMachineTest, TwoPlayersThatNameEachOtherTradeUntilOneSideLeaves) {
    const std::size_t bob = AddPlayer("Bob");
    A().setTradeRequestFrom("Bob");
    Frame();
    EXPECT_EQ(A().state(), "IDLE") << "Bob does not name Alice yet";
    P(bob).setTradeRequestFrom("Alice");
    Frame();
    EXPECT_EQ(A().state(), "TRADING");
    EXPECT_EQ(P(bob).state(), "TRADING");
    EXPECT_EQ(A().target(), &P(bob));
    A().setTradeOfferGold(30);
    A().TradeOfferItemsSet(1, 4);
    A().setTradeStatus(TradeStatus::Locked);

    // Moving and skill requests wait out the trade; Bob leaving ends it on both sides.
    Send(alice, kCmdNavigateDestination, engine::Vector2{3, 0}, 0.0f);
    Frame();
    EXPECT_EQ(A().state(), "TRADING");
    P(bob).setTradeRequestFrom("");
    Frame();
    EXPECT_EQ(P(bob).state(), "IDLE");
    EXPECT_EQ(A().state(), "IDLE");
    EXPECT_EQ(A().tradeOfferGold(), 0);
    EXPECT_EQ(A().tradeOfferItems(), std::vector<std::int32_t>(6, -1));
    EXPECT_EQ(A().tradeStatus(), TradeStatus::Free);
    EXPECT_EQ(A().tradeRequestFrom(), "");

    // A death while trading ends the trade too.
    A().setTradeRequestFrom("Bob");
    P(bob).setTradeRequestFrom("Alice");
    Frame();
    ASSERT_EQ(A().state(), "TRADING");
    A().setTradeOfferGold(5);
    A().setHealth(0);
    Frame();
    EXPECT_EQ(A().state(), "DEAD");
    EXPECT_EQ(A().tradeOfferGold(), 0);
    EXPECT_EQ(A().tradeRequestFrom(), "");
    Frame();
    EXPECT_EQ(P(bob).state(), "IDLE") << "its partner left the trade";
}

TEST_F(PlayerStateMachineTest, ASkillOutOfRangeWalksIntoRangeThenCastsAndFinishes) {
    const std::size_t bob = AddPlayer("Bob");
    P(bob).Owner().SetPosition({10, 0, 0});
    P(bob).setHealth(40);
    const ScriptableSkill* heal = ScriptableSkill::dict().Find(std::string_view("치유의 빛"));
    ASSERT_NE(heal, nullptr);
    Skill skill(*heal, 0);
    skill.level = 1;
    A().SkillsAdd(skill);
    A()._manaMax = {100, 0};
    A().setMana(100);
    A().setTarget(&P(bob));
    A().setCurrentSkill(0);
    Frame();
    EXPECT_EQ(A().state(), "MOVING") << "out of range: walks toward Bob";
    EXPECT_FLOAT_EQ(A().agent()->stoppingDistance(), heal->castRange.Get(1));
    EXPECT_EQ(A().currentSkill(), 0) << "the request stays";
    for (int i = 0; i < 40 && A().state() == "MOVING"; ++i) Frame();
    ASSERT_EQ(A().state(), "CASTING");
    EXPECT_LE(Entity::ClosestDistance(A(), P(bob)), heal->castRange.Get(1));
    EXPECT_EQ(A().agent()->remainingDistance(), 0) << "the walk stopped for the cast";
    for (int i = 0; i < 8 && A().state() == "CASTING"; ++i) Frame();
    EXPECT_EQ(A().state(), "IDLE");
    EXPECT_GT(P(bob).health(), 40) << "the heal landed";
    EXPECT_EQ(A().currentSkill(), -1) << "a heal is not followed by the default attack";
    EXPECT_EQ(A().nextTarget(), nullptr) << "the queued target was taken";
    EXPECT_EQ(A().target(), &P(bob));
}

// CmdSetTarget by state: IDLE and MOVING take the target, CASTING queues it for the end
// of the cast, other states and an identity that is none or no entity change nothing.
TEST_F(PlayerStateMachineTest, ATargetIsTakenQueuedOrRefusedByStateAndClearedWhole) {
    const std::size_t bob = AddPlayer("Bob");
    const ObjectHandle bobHandle{NetId(P(bob))};
    struct Case {
        std::string state;
        ObjectHandle handle;
        bool target, queued;
    };
    const std::vector<Case> cases = {
        {"IDLE", bobHandle, true, false},           {"MOVING", bobHandle, true, false},
        {"CASTING", bobHandle, false, true},        {"DEAD", bobHandle, false, false},
        {"TRADING", bobHandle, false, false},       {"IDLE", ObjectHandle{}, false, false},
        {"IDLE", ObjectHandle{4242}, false, false},
    };
    for (const Case& c : cases) {
        A().setTarget(nullptr);
        A().setNextTarget(nullptr);
        A().SetState(c.state);
        Send(alice, kCmdSetTarget, c.handle);
        EXPECT_EQ(A().target(), c.target ? &P(bob) : nullptr) << c.state << " " << c.handle.netId;
        EXPECT_EQ(A().nextTarget(), c.queued ? &P(bob) : nullptr) << c.state << " " << c.handle.netId;
    }
    A().SetState("CASTING");
    A().setTarget(&P(bob));
    A().setNextTarget(&P(bob));
    Send(alice, kCmdClearTarget);
    EXPECT_EQ(A().target(), nullptr);
    EXPECT_EQ(A().nextTarget(), nullptr);
}

TEST_F(PlayerStateMachineTest, AStateOutsideTheFiveResumesInIdle) {
    A().SetState("DANCING");
    Frame();
    EXPECT_EQ(A().state(), "IDLE");
    EXPECT_TRUE(Logged("invalid state:DANCING"));
}

}  // namespace
}  // namespace zarvo::test
