// The player's server state machine driven through its commands as the wire carries
// them: movement by destination and by velocity, queued events that a state does or does
// not consume, respawn in and outside the start scene (with the master's grant through a
// stand-in map room), and a state written by someone else.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// A cast and what ends it, on one table: each case starts a fresh caster at a target of its
// own, lets the cast begin, disturbs it (or not) and follows it until it leaves CASTING.
// Skills: 0 "Normal 몸통박치기" (cancels on a lost target, followed by the default attack),
// 1 "치유의 빛" (a heal: neither); the caster's equipment gives attack speed 30.
TEST_F(PlayerStateMachineTest, ACastEndsByItsTimeItsTargetAMoveACancelOrATrade) {
    const ScriptableSkill* normal = ScriptableSkill::dict().Find(std::string_view("Normal 몸통박치기"));
    const ScriptableSkill* heal = ScriptableSkill::dict().Find(std::string_view("치유의 빛"));
    ASSERT_TRUE(normal && heal);
    constexpr std::int32_t kNormal = 0, kHeal = 1;
    struct Case {
        const char* what;
        std::int32_t cast, next;  // the skill cast and the one queued behind it (-1: none)
        std::function<void(std::size_t caster, std::size_t target)> disturb;
        const char* endState;
        bool byItsTime;        // it ran for its cast time (else it ended at the next step)
        bool applied;          // the skill took effect (its cooldown started)
        std::int32_t current;  // currentSkill afterwards
        std::int32_t bonus;    // the bonus levels the cast carried, when applied
    };
    const auto none = [](std::size_t, std::size_t) {};
    const Case cases[] = {
        {"a lost target ends a cast that cancels", kNormal, kHeal,
         [&](std::size_t, std::size_t t) { network.Unspawn(P(t).Owner()); }, "IDLE", false, false, -1, 0},
        {"a dead target ends a cast that cancels", kNormal, -1, [&](std::size_t, std::size_t t) { P(t).setHealth(0); },
         "IDLE", false, false, -1, 0},
        {"a dead target does not end a heal", kHeal, -1, [&](std::size_t, std::size_t t) { P(t).setHealth(0); },
         "IDLE", true, false, -1, 0},
        {"a normal attack is followed by the default attack, with the attack speed's bonus", kNormal, -1, none, "IDLE",
         true, true, kNormal, 30},
        {"a heal is followed by nothing and carries no bonus", kHeal, -1, none, "IDLE", true, true, -1, 0},
        {"the queued next skill comes after the cast", kNormal, kHeal, none, "IDLE", true, true, kHeal, 30},
        {"a destination interrupts", kNormal, kHeal,
         [&](std::size_t c, std::size_t) {
             Send(c, kCmdNavigateDestination, P(c).Position2D() + engine::Vector2{3, 0}, 0.0f);
         },
         "MOVING", false, false, -1, 0},
        {"a velocity interrupts", kNormal, -1,
         [&](std::size_t c, std::size_t) { Send(c, kCmdNavigateVelocity, engine::Vector2{1, 0}); }, "MOVING", false,
         false, -1, 0},
        {"a cancel interrupts", kNormal, kHeal, [&](std::size_t c, std::size_t) { Send(c, kCmdCancelAction); }, "IDLE",
         false, false, -1, 0},
        {"a trade interrupts", kNormal, -1,
         [&](std::size_t c, std::size_t t) {
             P(c).setTradeRequestFrom(P(t).Name());
             P(t).setTradeRequestFrom(P(c).Name());
         },
         "TRADING", false, false, -1, 0},
    };
    float x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 100;
        const std::string n = std::to_string(static_cast<int>(x));
        const std::size_t caster = AddPlayer("Caster" + n, "Warrior", [&](Player& p) {
            p.healthRecovery = false;
            p.Owner().SetPosition({x, 0, 0});
            ItemSlot quick = SampleItem("전사의 장검");
            quick.item.opt_attackspeed = 30;
            p.EquipmentAdd(quick);
            for (const ScriptableSkill* data : {normal, heal}) {
                Skill skill(*data, 0);
                skill.level = 1;
                p.SkillsAdd(skill);
            }
            p._manaMax = {100, 0};
            p.setMana(100);
        });
        const std::size_t target = AddPlayer("Target" + n, "Warrior", [&](Player& p) {
            p.healthRecovery = false;
            p.Owner().SetPosition({x + 0.5f, 0, 0});
            p.setHealth(50);
        });
        Player& a = P(caster);
        a.setTarget(&P(target));
        a.setCurrentSkill(c.cast);
        a.nextSkill = c.next;
        Frame();
        ASSERT_EQ(a.state(), "CASTING");
        const double started = Entity::NetworkNow();
        c.disturb(caster, target);
        double ran = 0;
        while (a.state() == "CASTING" && ran < 3) {
            Frame();
            ran += 0.25;
        }
        const Skill& cast = a.skills()[static_cast<std::size_t>(c.cast)];
        EXPECT_EQ(a.state(), c.endState);
        if (c.byItsTime)
            EXPECT_GE(ran, cast.castTime() - 0.25);
        else
            EXPECT_EQ(ran, 0.25) << "ended at the next step";
        EXPECT_EQ(cast.cooldownEnd > started, c.applied);
        if (c.applied) {
            EXPECT_EQ(cast.bonus_skillLevel, c.bonus);
        }
        EXPECT_EQ(a.currentSkill(), c.current);
        EXPECT_EQ(a.nextSkill, -1);
        if (std::string(c.endState) == "TRADING") {
            EXPECT_EQ(a.nextTarget(), nullptr);
        }
    }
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
