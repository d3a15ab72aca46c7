// Instant travel as the owning client asks for it: NPC teleports within the map and to
// another map through the map room, portal zones, the teleport scroll paid only for a
// travel that happens; the owner's pet commands and the NPC's pet revival.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "player/travel/transportManager.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/content/GameConfig.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Npc.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;
using engine::Vector2;
using engine::Vector3;

// The scene this server counts as its own. The fake map room warps within it and turns a request
// for a different map into a stored question.
constexpr const char* kHere = "Village";
constexpr const char* kScroll = "순간이동 주문서";

// The map room of a server whose scene is "Village": other maps are asked of the master,
// whose answer the test gives through `requests`.
struct FakeMapRoom : IMapRoom {
    // The player is kept by name and not by reference, so a request can still be looked at after
    // its player has left. The callback is kept too, which lets a test choose when the master
    // answers, and how.
    struct Request {
        std::string player, map;
        Vector3 position;
        TravelDone done;
    };
    std::vector<Request> requests;

    // A travel within this map is finished on return and its callback is not called. A travel to
    // another map returns Asked with nothing moved yet, and its outcome comes later through the
    // stored callback.
    Travel TeleportCharacterToAnotherMap(Player& player, const std::string& map, Vector3 position,
                                         TravelDone done) override {
        if (map == kHere) {
            // The agent's warp is tried first. Without an agent, or when the warp fails, the
            // object is placed directly and keeps its own z, since the travel uses x and y alone.
            if (!player.agent() || !player.agent()->Warp({position.x, position.y}))
                player.Owner().SetPosition({position.x, position.y, player.Owner().Position().z});
            return Travel::Warped;
        }
        requests.push_back({player.Name(), map, position, std::move(done)});
        return Travel::Asked;
    }
};

class PlayerTeleportTest : public MapServerWithPlayers {
protected:
    void SetUp() override {
        MapServerWithPlayers::SetUp();
        // The component types are registered once for the whole process, while SetUp runs before
        // each test; the static flag carries over from one test to the next.
        static bool registered = false;
        if (!registered) {
            engine::RegisterComponentTypes();
            RegisterWorldComponents();
            RegisterCreatureComponents();
            RegisterPresentationComponents();
            registered = true;
        }
        // Set after the base SetUp, so that this fixture's map room is the one in place when a
        // test begins. The services hold a plain pointer to it, so the room has to outlive its use
        // by the players.
        PlayerServices::Current().mapRoom = &room;
    }

    // A living NPC half a unit right of the origin.
    Npc& MakeNpc(const std::function<void(Npc&)>& offers = {}) {
        // The order matters here. The offers are filled in before the frame that starts the
        // component, and health is set after it, with the maximum already at 10. Half a unit from
        // the origin is within reach of a player standing there.
        engine::GameObject& o = engine::GameObject::Create("Guide");
        o.SetPosition({0.5f, 0, 0});
        Npc& npc = o.AddComponent<Npc>();
        npc._healthMax = {10, 0};
        if (offers) offers(npc);
        Frame();
        npc.setHealth(10);
        return npc;
    }
    // The warp effects player p's client received since the last look.
    std::size_t WarpEffects(std::size_t p) {
        Settle();
        const std::size_t all = CallsOf(p, kTargetWarpEffect.hash).size();
        // The exchange stores the new total and returns the old one, so the result is the
        // difference. With 2 effects seen before and 3 now, it gives 1. A player looked at for the
        // first time starts from 0.
        return all - std::exchange(warpsSeen_[p], all);
    }
    // An inventory of `size` empty slots with `scrolls` (index -> amount).
    static void Inventory(Player& p, std::size_t size, std::vector<std::pair<std::size_t, std::int32_t>> scrolls) {
        // The slots are rebuilt from nothing, so amounts from an earlier step do not carry over.
        // Each scroll index must be below size, because the loop only replaces slots that were
        // just added.
        p.InventoryClear();
        for (std::size_t i = 0; i < size; ++i) p.InventoryAdd(ItemSlot{});
        for (const auto& [index, amount] : scrolls) p.InventorySet(index, SampleItem(kScroll, amount));
    }
    static void Config(const std::vector<SpawnMapInfo>& entries) {
        engine::GameObject& o = engine::GameObject::Create("GameConfig");
        o.AddComponent<GameConfig>().spawnmap = entries;
    }

    FakeMapRoom room;
    std::map<std::size_t, std::size_t> warpsSeen_;
};

TEST_F(PlayerTeleportTest, NpcTeleportWarpsToItsPointInThisMap) {
    const std::size_t p = AddPlayer("Alice");
    engine::GameObject& gate = engine::GameObject::Create("Gate");
    gate.SetPosition({5, 6, 0});
    Npc& npc = MakeNpc([&](Npc& n) { n.teleportTo = &gate; });
    // The first request comes while the player is moving and must leave them at the origin. The
    // single warp effect counted at the end covers both requests, so it also shows that the
    // refused one sent none.
    P(p).SetState("MOVING");
    P(p).setTarget(&npc);
    Send(p, kCmdNpcTeleport);
    EXPECT_EQ(P(p).Position2D(), Vector2(0, 0));  // only from "IDLE"
    P(p).SetState("IDLE");
    Send(p, kCmdNpcTeleport);
    EXPECT_EQ(P(p).Position2D(), Vector2(5, 6));
    EXPECT_EQ(WarpEffects(p), 1u);
}

TEST_F(PlayerTeleportTest, NpcMapTeleportGoesOnlyWhereTheTargetedNpcOffers) {
    const Vector3 here{3, 4, 0}, there{30, 40, 0};
    struct Case {
        const char* what;
        std::string scene;
        Vector3 position;
        std::function<void(Player&, Npc&)> setUp;
        bool warped;
        bool asked;
    };
    // Each refusal departs from the first case in one point, so a failing row names the check that
    // broke. For the Dungeon row the NPC offers Village, and 4.5 against the offered 4 shows that
    // a near point is not enough.
    const Case cases[] = {
        {"this map: a warp", kHere, here, {}, true, false},
        {"another map: the master is asked", "Field", there, {}, false, true},
        {"a scene the NPC does not offer", "Dungeon", there, {}, false, false},
        {"a point the NPC does not offer", kHere, {3, 4.5f, 0}, {}, false, false},
        {"the NPC out of reach", kHere, here,
         [](Player&, Npc& n) {
             n.Owner().SetPosition({4, 0, 0});
         },
         false, false},
        {"a dead NPC", kHere, here, [](Player&, Npc& n) { n.setHealth(0); }, false, false},
        {"no NPC targeted", kHere, here, [](Player& p, Npc&) { p.setTarget(nullptr); }, false, false},
        {"a dead player", kHere, here, [](Player& p, Npc&) { p.setHealth(0); }, false, false},
        {"a trading player", kHere, here, [](Player& p, Npc&) { p.SetState("TRADING"); }, false, false},
    };
    const std::size_t p = AddPlayer("Alice");
    for (const Case& c : cases) {
        // One player serves all cases, so position, health and state are put back first. Without
        // this, a warp from an earlier case would leave the player at (3, 4) and pass for a new
        // one.
        P(p).Owner().SetPosition({0, 0, 0});
        P(p).setHealth(100);
        P(p).SetState("IDLE");
        Npc& npc = MakeNpc([&](Npc& n) {
            n.teleport_scene = c.scene == "Field" ? "Field" : kHere;
            // The NPC offers two points in a single scene. The second is never asked for; it makes
            // the offer a real list, in which the requested point has to be found.
            n.teleport_position = {n.teleport_scene == "Field" ? there : here, {7, 7, 0}};
        });
        P(p).setTarget(&npc);
        // A case without a change holds an empty function, and calling that would throw, hence the
        // test. It runs after the target is set, so a case can take the target away again.
        if (c.setUp) c.setUp(P(p), npc);
        room.requests.clear();
        Send(p, kCmdNpcTeleportExt, c.scene, c.position);
        // The row for the other map expects no move: the player stays where they are while the
        // master is asked, so warped and asked are checked separately.
        EXPECT_EQ(P(p).Position2D() == Vector2(3, 4), c.warped) << c.what;
        EXPECT_EQ(WarpEffects(p), c.warped ? 1u : 0u) << c.what;
        ASSERT_EQ(room.requests.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(room.requests[0].player, "Alice");
            EXPECT_EQ(room.requests[0].map, "Field");
            EXPECT_EQ(room.requests[0].position, there);
        }
        engine::Destroy(npc.Owner());
    }
}

TEST_F(PlayerTeleportTest, APortalZoneWarpsAPlayerWhoStandsInItAndHasTheLevel) {
    engine::GameObject& area = engine::GameObject::Create("Area");
    area.SetPosition({20, 5, 0});
    engine::GameObject& zone = engine::GameObject::Create("Portal");
    zone.SetPosition({10, 0, 0});
    auto& trigger = zone.AddComponent<engine::BoxCollider2D>();
    trigger.isTrigger = true;
    trigger.size = {2, 2};
    auto& portal = zone.AddComponent<transportManager>();
    portal.to_the_Area = &area;
    portal.reqLevel = 10;
    struct Case {
        const char* what;
        Vector2 standing;
        std::int32_t level;
        Vector2 destination;
        bool warped;
    };
    // The zone is 2 wide around x = 10 and so spans 9 to 11. A player at 11.4 has their centre
    // outside it and is still accepted, so the check does not go by the centre alone. Level 10 is
    // enough and 9 is not.
    const Case cases[] = {
        {"in the zone with the level", {10, 0}, 10, {20, 5}, true},
        {"at its edge", {11.4f, 0}, 12, {20, 5}, true},
        {"one level short", {10, 0}, 9, {20, 5}, false},
        {"another destination", {10, 0}, 10, {20, 6}, false},
        {"outside the zone", {0, 0}, 10, {20, 5}, false},
    };
    const std::size_t p = AddPlayer("Alice");
    for (const Case& c : cases) {
        P(p).Owner().SetPosition({c.standing.x, c.standing.y, 0});
        P(p).setLevel(c.level);
        // The client names the destination itself, and it must match the place of the portal's
        // area. (20, 6) is refused although the player stands in the zone with the level.
        Send(p, kCmdTownPortal, c.destination);
        EXPECT_EQ(P(p).Position2D() == Vector2(20, 5), c.warped) << c.what;
        EXPECT_EQ(WarpEffects(p), c.warped ? 1u : 0u) << c.what;
    }
}

TEST_F(PlayerTeleportTest, AScrollIsTakenBeforeTheMasterIsAskedAndGivenBackWhenTheTravelIsRefused) {
    // Each entry gives a label, the scene, the point and the level needed: the home map takes
    // level 1, Field takes 5.
    Config({{"마을", kHere, {1, 2, 0}, 1}, {"사냥터", "Field", {8, 9, 0}, 5}});
    const std::size_t p = AddPlayer("Alice");
    Player& alice = P(p);
    const auto scrollsAt = [&](std::size_t i) { return alice.inventory()[i].amount; };

    // No scroll: nothing happens.
    Inventory(alice, 10, {});
    Send(p, kCmdMapTeleport, std::string(kHere), Vector3{1, 2, 0});
    EXPECT_EQ(alice.Position2D(), Vector2(0, 0));

    // Here: a warp, and the first scroll slot pays.
    Inventory(alice, 10, {{3, 2}, {7, 5}});
    // The amount is summed over the slots, 2 + 5 = 7. After the warp one scroll is missing from
    // slot 3, and slot 7 is untouched.
    EXPECT_EQ(alice.GetTeleportScrollAmount(), 7);
    Send(p, kCmdMapTeleport, std::string(kHere), Vector3{1, 2, 0});
    EXPECT_EQ(alice.Position2D(), Vector2(1, 2));
    EXPECT_EQ(scrollsAt(3), 1);
    EXPECT_EQ(scrollsAt(7), 5);
    EXPECT_EQ(WarpEffects(p), 1u);

    // Refused: below the entry's level, a point it does not list, while trading.
    Send(p, kCmdMapTeleport, std::string("Field"), Vector3{8, 9, 0});
    // Level 5 removes the reason for the first refusal, so the next request can fail on its point
    // alone. The third has the right level and point and fails on the trading state.
    alice.setLevel(5);
    Send(p, kCmdMapTeleport, std::string("Field"), Vector3{8, 9.5f, 0});
    alice.SetState("TRADING");
    Send(p, kCmdMapTeleport, std::string("Field"), Vector3{8, 9, 0});
    alice.SetState("IDLE");
    EXPECT_TRUE(room.requests.empty());

    // Another map: the scroll is gone while the master is asked, so it can be neither
    // sold nor traded meanwhile; the refusal gives it back into its slot.
    Send(p, kCmdMapTeleport, std::string("Field"), Vector3{8, 9, 0});
    // The scroll taken is the one left in slot 3, so the slot drops to 0 and the 5 in slot 7
    // remain. The refusal has to restore the item as well as the amount, since the slot was
    // emptied.
    ASSERT_EQ(room.requests.size(), 1u);
    EXPECT_EQ(scrollsAt(3), 0);
    EXPECT_EQ(alice.GetTeleportScrollAmount(), 5);
    room.requests[0].done(false);
    EXPECT_EQ(scrollsAt(3), 1);
    EXPECT_EQ(alice.inventory()[3].item.name(), kScroll);

    // Its slot taken meanwhile, the scroll joins the others; the grant keeps it taken.
    Send(p, kCmdMapTeleport, std::string("Field"), Vector3{8, 9, 0});
    // Requests pile up in this test, so the second travel is at index 1 and the third at index 2.
    // The potion is put in slot 3 between the question and its answer, which sends the returned
    // scroll to slot 7: 5 + 1 = 6.
    ASSERT_EQ(room.requests.size(), 2u);
    alice.InventorySet(3, SampleItem("체력 물약"));
    room.requests[1].done(false);
    EXPECT_EQ(scrollsAt(7), 6);
    Send(p, kCmdMapTeleport, std::string("Field"), Vector3{8, 9, 0});
    ASSERT_EQ(room.requests.size(), 3u);
    // Slot 7 is now the first with scrolls, so the third travel takes its scroll there, 6 to 5,
    // and the grant leaves it at that.
    room.requests[2].done(true);
    EXPECT_EQ(scrollsAt(7), 5);
    EXPECT_EQ(alice.GetTeleportScrollAmount(), 5);
}

TEST_F(PlayerTeleportTest, AGrantThatArrivesAfterThePlayerLeftTouchesNothing) {
    Config({{"사냥터", "Field", {8, 9, 0}, 1}});
    const std::size_t p = AddPlayer("Alice");
    Inventory(P(p), 2, {{0, 1}});
    Send(p, kCmdMapTeleport, std::string("Field"), Vector3{8, 9, 0});
    ASSERT_EQ(room.requests.size(), 1u);
    // The answer is held back until the player has been unspawned and a frame has passed. The
    // callback must therefore find out for itself whether its player still exists.
    network.Unspawn(P(p).Owner());  // the player leaves the map
    Frame();
    room.requests[0].done(true);  // must not reach the destroyed player
    // There is no player left to inspect, so getting here without a crash is the result.
    SUCCEED();
}

TEST_F(PlayerTeleportTest, TheSavedPlaceIsTheTravelTargetWhileTeleporting) {
    const std::size_t p = AddPlayer("Alice");
    P(p).savedCurrentMap = kHere;
    P(p).Owner().SetPosition({1, 2, 0});
    EXPECT_EQ(P(p).CurrentMap(), kHere);
    EXPECT_EQ(P(p).CurrentPosition(), (Vector3{1, 2, 0}));
    P(p).teleportingMap = "Field";
    P(p).teleportingPosition = {8, 9, 0};
    // The flag decides which pair is reported. The object still stands at (1, 2), yet map and
    // position both switch to the travel's target, so the two always belong to the same place.
    P(p).isTeleporting = true;
    EXPECT_EQ(P(p).CurrentMap(), "Field");
    EXPECT_EQ(P(p).CurrentPosition(), (Vector3{8, 9, 0}));
}

class PlayerPetCommandsTest : public PlayerTeleportTest {
protected:
    // A started pet of `player`, made its active pet.
    Pet& Summon(Player& player) {
        // Builds a bare pet without a template, so the tests choose its values. The owner is set
        // before the frame that starts it and health after, and making it the active pet is what
        // lets the owner's commands reach it.
        engine::GameObject& o = engine::GameObject::Create("Pup");
        Pet& pet = o.AddComponent<Pet>();
        pet._healthMax = {50, 0};
        pet.setOwner(&player);
        player.setActivePet(&pet);
        Frame();
        pet.setHealth(50);
        return pet;
    }
};

TEST_F(PlayerPetCommandsTest, ASummonedPetComesFromItsTemplateWithTheItemsState) {
    const std::size_t p = AddPlayer("Alice");
    // The last three arguments are level 3, experience 25 and health 500. The maximum at level 3
    // is 80 + 2 x 15 = 110, so the health asked for is cut to 110.
    Pet* pet = Pet::Summon("WolfPup", P(p), P(p).petDestination(), 3, 25, 500);
    ASSERT_NE(pet, nullptr);
    Frame();
    EXPECT_EQ(pet->Name(), "WolfPup");
    EXPECT_EQ(pet->ownerEntity(), &P(p));
    EXPECT_EQ(pet->level(), 3);
    EXPECT_EQ(pet->experience(), 25);
    EXPECT_EQ(pet->health(), 80 + 2 * 15);                            // limited to the maximum at level 3
    EXPECT_EQ(pet->Position2D(), P(p).Position2D() - Vector2(1, 0));  // left of a 1-wide body
    ASSERT_EQ(pet->skills().size(), 1u);
    EXPECT_EQ(Pet::Summon("NoSuchPet", P(p), {}, 1, 0, 1), nullptr);
}

TEST_F(PlayerPetCommandsTest, TheOwnerSetsItsPetsFlags) {
    const std::size_t p = AddPlayer("Alice");
    Send(p, kCmdPetSetAutoAttack, false);  // no pet: nothing to change
    Pet& pet = Summon(P(p));
    Send(p, kCmdPetSetAutoAttack, false);
    Send(p, kCmdPetSetDefendOwner, false);
    // Both flags go off and then one comes back on, which shows that each command changes a flag
    // of its own.
    EXPECT_FALSE(pet.autoAttack());
    EXPECT_FALSE(pet.defendOwner());
    Send(p, kCmdPetSetDefendOwner, true);
    EXPECT_TRUE(pet.defendOwner());
}

TEST_F(PlayerPetCommandsTest, TheActivePetJoinsItsOwnersFightsAndShareItsKills) {
    const std::size_t p = AddPlayer("Alice", "Warrior", [](Player& player) {
        // The player stands at the level cap with a maximum of 1000 experience, so the two kills
        // add up without a level-up in between.
        player._experienceMax = {1000, 0};
        player.setLevel(5);
        player.maxLevel = 5;
    });
    Pet& pet = Summon(P(p));
    pet.maxLevel = 5;
    const auto monster = [&](const char* name) -> Monster& {
        Monster& m = engine::GameObject::Create(name).AddComponent<Monster>();
        // The monsters stay put, and level 5 equals the player's, so the player's reward of 12 is
        // not scaled. With 30 health the slime survives the hits of 5, while the blow of 1000 is
        // meant to kill.
        m.moveProbability = 0;
        m._healthMax = {30, 0};
        m.rewardExperience = 12;
        m.setLevel(5);
        Frame();
        return m;
    };
    Monster& slime = monster("Slime");
    Monster& wolf = monster("Wolf");

    // Owner's hits pass the target to the pet only with auto-attack on.
    pet.setAutoAttack(false);
    P(p).DealDamageAt(slime, 5, 0, 0, 0, 0);
    EXPECT_EQ(pet.target(), nullptr);
    pet.setAutoAttack(true);
    P(p).DealDamageAt(slime, 5, 0, 0, 0, 0);
    EXPECT_EQ(pet.target(), &slime);

    // A creature that attacks the owner is passed on while the pet defends it.
    pet.setTarget(nullptr);
    pet.setDefendOwner(false);
    wolf.DealDamageAt(P(p), 1, 0, 0, 0, 0);
    EXPECT_EQ(pet.target(), nullptr);
    pet.setDefendOwner(true);
    wolf.DealDamageAt(P(p), 1, 0, 0, 0, 0);
    EXPECT_EQ(pet.target(), &wolf);

    // The owner's kill teaches the pet too; the pet's kill pays the owner.
    P(p).DealDamageAt(slime, 1000, 0, 0, 0, 0);
    EXPECT_EQ(P(p).experience(), 12);
    // Balanced for the pet's own level: 4 levels below the slime, 12 x 1.4 = 17 over 10.
    EXPECT_EQ(pet.level(), 2);
    // 12 x 1.4 = 16.8 is rounded to 17. The step from level 1 to 2 uses 10 of it and 7 remain.
    EXPECT_EQ(pet.experience(), 7);
    pet.DealDamageAt(wolf, 1000, 0, 0, 0, 0);
    EXPECT_EQ(P(p).experience(), 24);
    // The pet is now level 2, so the factor is smaller: 12 x 1.3 = 15.6, rounded to 16. The pet
    // ends at 23 and the owner at 12 + 12 = 24.
    EXPECT_EQ(pet.experience(), 7 + 16);  // 12 x 1.3, 3 levels below
}

TEST_F(PlayerPetCommandsTest, UnsummonWaitsForTheFightToEnd) {
    struct Case {
        const char* what;
        const char* playerState;
        const char* petState;
        bool unsummoned;
    };
    const Case cases[] = {
        {"both idle", "IDLE", "IDLE", true},         {"walking", "MOVING", "MOVING", true},
        {"pet fighting", "IDLE", "CASTING", false},  {"pet dead", "IDLE", "DEAD", false},
        {"owner casting", "CASTING", "IDLE", false},
    };
    const std::size_t p = AddPlayer("Alice");
    for (const Case& c : cases) {
        // The player goes back to idle before Summon, which runs a frame. The case's states are
        // written after that frame, because an update could move the player or the pet out of them
        // before the command arrives.
        P(p).SetState("IDLE");
        Pet& pet = Summon(P(p));
        P(p).SetState(c.playerState);
        pet.SetState(c.petState);
        Send(p, kCmdPetUnsummon);
        EXPECT_EQ(P(p).activePet() == nullptr, c.unsummoned) << c.what;
        // This is read before the next frame, while the pet's object can still be asked whether it
        // has been destroyed.
        EXPECT_EQ(pet.Owner().IsDestroyed(), c.unsummoned) << c.what;
        Frame();
    }
}

TEST_F(PlayerPetCommandsTest, AnNpcRevivesADeadPetForItsPrice) {
    const char* kWhistle = "늑대 새끼 호루라기";
    const Pet::TemplateInfo* wolfPup = Pet::FindTemplate("WolfPup");
    // These checks pin the template's numbers first. The table below relies on a price of 10 and a
    // full health of 80, so a change in the template shows up here and not as a puzzling failure
    // in a case.
    ASSERT_NE(wolfPup, nullptr);
    ASSERT_EQ(wolfPup->revivePrice, 10);
    ASSERT_EQ(wolfPup->healthMax, 80);
    struct Case {
        const char* what;
        std::function<void(Player&, Npc&)> setUp;
        bool revived;
    };
    const Case cases[] = {
        {"a dead pet, enough gold", {}, true},
        {"one gold short", [](Player& p, Npc&) { p.setGold(9); }, false},
        {"the pet lives",
         [](Player& p, Npc&) {
             // The slot is copied, changed and written back. Health 1 is enough to count as
             // living, and since it is not 80 the later check can tell that no revival took place.
             ItemSlot s = p.inventory()[1];
             s.item.petHealth = 1;
             p.InventorySet(1, s);
         },
         false},
        {"the NPC offers no revival", [](Player&, Npc& n) { n.offersPetRevive = false; }, false},
        {"not idle", [](Player& p, Npc&) { p.SetState("MOVING"); }, false},
        {"the NPC out of reach",
         [](Player&, Npc& n) {
             n.Owner().SetPosition({5, 0, 0});
         },
         false},
    };
    const std::size_t p = AddPlayer("Alice");
    Player& player = P(p);
    for (const Case& c : cases) {
        player.SetState("IDLE");
        player.InventoryClear();
        // Slot 0 holds an item without a pet and slot 1 the whistle, whose pet is dead at health
        // 0. With two slots, index 2 is the first one outside the inventory. Gold is set to
        // exactly the price.
        player.InventoryAdd(SampleItem(kScroll, 1));
        ItemSlot whistle = SampleItem(kWhistle, 1);
        whistle.item.petHealth = 0;
        player.InventoryAdd(whistle);
        player.setGold(10);
        Npc& npc = MakeNpc();
        player.setTarget(&npc);
        if (c.setUp) c.setUp(player, npc);
        // Gold is read after the case's own change, because one case lowers it to 9 and must keep
        // those 9. A revival takes 10 from 10 and leaves 0.
        const std::int64_t gold = player.gold();
        Send(p, kCmdNpcRevivePet, 1);
        EXPECT_EQ(player.inventory()[1].item.petHealth == 80, c.revived) << c.what;
        EXPECT_EQ(player.gold(), c.revived ? gold - 10 : gold) << c.what;
        // Neither a slot that holds no pet item nor an index outside the inventory is revived.
        Send(p, kCmdNpcRevivePet, 0);
        Send(p, kCmdNpcRevivePet, 2);
        Send(p, kCmdNpcRevivePet, -1);
        EXPECT_EQ(player.gold(), c.revived ? gold - 10 : gold) << c.what;
        engine::Destroy(npc.Owner());
    }
}

}  // namespace
}  // namespace zarvo::test
