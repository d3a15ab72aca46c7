// Loot, drops and pickups as the wire delivers the commands: a dead monster's gold (shared
// in a party) and items, coins and items on the ground, one item dropped by the player, and
// the equipment lost on an arena death.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "player/social/Parties.hpp"
#include "tests/player/PlayerActionsFixture.hpp"
#include "world/creatures/Npc.hpp"
#include "world/drops/DropCoin.hpp"
#include "world/drops/DropItem.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// Each test places bodies, drops or equipment at chosen positions, has a player act on them, and
// compares inventories, gold and the objects on the ground. Most actions are sent as commands,
// while PickUp and DropLoots are called directly. Refusals show as unchanged state and as a sound
// count that did not grow. Position matters: a target has to be within reach of its looter, and
// groups that must not affect each other stand 100 units apart.
class PlayerLootTest : public PlayerActionsFixture {
protected:
    std::size_t Looter(const std::string& name, float x = 0, std::int64_t gold = 0, const Slots& slots = {}) {
        return AddTrader(name, x, gold, slots);
    }
    // The scene is searched anew on each call, so a list taken before a command can be compared
    // with one taken after it.
    static std::vector<DropItem*> GroundItems() { return engine::SceneManager::FindObjectsOfType<DropItem>(); }
    // A ground drop that can be picked up (2 s after it was made).
    template <class T>
    T& Pickable(const std::string& templateName, engine::Vector3 at) {
        T& drop = Ground<T>(templateName, at);
        // The extra quarter second puts the drop clearly past its waiting time, so no test depends
        // on hitting the limit exactly.
        Advance(2.25);
        return drop;
    }
};

TEST_F(PlayerLootTest, MonsterGoldGoesToTheLooterOrInWholeSharesToThePartyNear) {
    struct Case {
        const char* what;
        int members;  // the looter's party, 0 for none
        bool share;
        std::vector<std::int64_t> gains;  // the looter first
    };
    // A shared 10 is divided in whole numbers and the remainder stays with the looter: for three
    // members 10 / 3 = 3 each, and the 1 left over makes 4, 3, 3. For two it is 5 and 5.
    const Case cases[] = {
        {"no party", 0, true, {10}},
        {"party, sharing off", 3, false, {10, 0, 0}},
        {"party of 3 sharing", 3, true, {4, 3, 3}},
        {"party of 2 sharing", 2, true, {5, 5}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own stretch of ground and its own names, such as L1_0 in the second,
        // so players and bodies of earlier cases stay out of reach.
        const float x = 100.0f * static_cast<float>(round);
        std::vector<std::size_t> ids;
        Party party;
        // The case without a party still needs one looter. The local party object is filled there
        // too, but it is never broadcast and so has no effect.
        for (int m = 0; m < std::max(c.members, 1); ++m) {
            const std::string name = "L" + std::to_string(round) + "_" + std::to_string(m);
            ids.push_back(Looter(name, x, 100));
            party.AddMember(name);
        }
        ++round;
        // The sharing flag has to be set before the broadcast, which hands the party over as it
        // stands at that moment.
        party.shareGold = c.share;
        if (c.members > 0) Parties::Broadcast(party);
        Monster& body = DeadMonster({x + 1.5f, 0, 0}, 10);
        P(ids[0]).setTarget(&body);
        // The body's gold is added to the players' gold beforehand. The same sum must be held by
        // the players alone afterwards, so the split neither creates nor loses a coin.
        const std::int64_t total = GoldTotal() + body.gold();
        Send(ids[0], kCmdTakeLootGold);
        EXPECT_EQ(body.gold(), 0);
        for (std::size_t m = 0; m < ids.size(); ++m) EXPECT_EQ(P(ids[m]).gold(), 100 + c.gains[m]) << m;
        EXPECT_EQ(GoldTotal(), total);
    }
}

TEST_F(PlayerLootTest, MonsterItemsMoveOnlyIntoRoomAndOnlyFromADeadBodyInRange) {
    // A sword in each slot leaves no place for the jelly.
    Slots full;
    for (std::size_t i = 0; i < kSlots; ++i) full.push_back({i, SampleItem(kSword)});
    const std::size_t a = Looter("Ann", 0);
    const std::size_t f = Looter("Fay", 100, 0, full);
    // Centres 1.5 apart are in reach and centres 2.5 apart are not. The latter leaves 1.5 between
    // the colliders, so the colliders take up 1 of the distance and this body is only 0.5 away.
    Monster& body = DeadMonster({1.5f, 0, 0}, 0, {SampleItem(kJelly, 3), ItemSlot{}});
    Monster& far = DeadMonster({2.5f, 0, 0}, 0, {SampleItem(kJelly, 3)});
    Monster& near = DeadMonster({101.5f, 0, 0}, 0, {SampleItem(kJelly, 3)});

    P(f).setTarget(&near);
    Send(f, kCmdTakeLootItem, std::int32_t{0});
    EXPECT_EQ(near.inventory()[0], SampleItem(kJelly, 3)) << "a full inventory leaves the body's slot";

    P(a).setTarget(&far);
    Send(a, kCmdTakeLootItem, std::int32_t{0});
    EXPECT_EQ(far.inventory()[0], SampleItem(kJelly, 3)) << "colliders 1.5 apart";

    P(a).setTarget(&body);
    // The body has two slots: -1 lies before them, 1 exists but is empty, and 2 is one past the
    // end.
    for (std::int32_t index : {-1, 1, 2}) Send(a, kCmdTakeLootItem, index);
    P(a).SetState("TRADING");
    Send(a, kCmdTakeLootItem, std::int32_t{0});
    EXPECT_EQ(body.inventory()[0], SampleItem(kJelly, 3)) << "not while trading";

    P(a).SetState(Entity::kCasting);  // loot is taken while casting or moving too
    Send(a, kCmdTakeLootItem, std::int32_t{0});
    EXPECT_TRUE(body.inventory()[0].IsEmpty());
    EXPECT_EQ(P(a).inventory()[0], SampleItem(kJelly, 3));
    // Ann's five refused takes come before the one that succeeds, so a count of 1 shows that none
    // of them was announced.
    EXPECT_EQ(Sounds(a, kTargetCatchDropItem), 1u) << "refused takes play no sound";
}

TEST_F(PlayerLootTest, GroundCoinsAndItemsStayOnTheGroundWhileThePlayerCannotTakeThem) {
    const std::size_t a = Looter("Ann", 0, 5);
    DropCoin& coin = Pickable<DropCoin>("DropCoin", {0, 0, 0});
    coin.setGold(7);
    DropItem& item = Pickable<DropItem>("DropMaterial", {0, 0, 0});
    item.items = SampleItem(kJelly, 2);

    P(a).SetState("TRADING");
    // The state check has to come before the drop is destroyed. Otherwise the coins would vanish
    // from the ground without reaching the player.
    coin.PickUp(P(a).Owner());
    item.PickUp(P(a).Owner());
    EXPECT_FALSE(coin.IsDestroyed());
    EXPECT_FALSE(item.IsDestroyed());
    EXPECT_EQ(P(a).gold(), 5);
    EXPECT_TRUE(P(a).inventory()[0].IsEmpty());

    P(a).SetState(Entity::kMoving);
    coin.PickUp(P(a).Owner());
    item.PickUp(P(a).Owner());
    EXPECT_TRUE(coin.IsDestroyed());
    EXPECT_TRUE(item.IsDestroyed());
    // 5 held plus 7 picked up. The same two drops are used again, so the refusal above did not
    // spoil them.
    EXPECT_EQ(P(a).gold(), 12);
    EXPECT_EQ(P(a).inventory()[0], SampleItem(kJelly, 2));
    EXPECT_EQ(Sounds(a, kTargetCatchDropItem), 2u);
}

TEST_F(PlayerLootTest, DroppingAnItemPutsOneOfTheStackOnTheGroundAsItsKind) {
    const std::size_t a =
        Looter("Ann", 3, 0, {{0, SampleItem(kPotion, 1)}, {1, SampleItem(kManaPotion, 2)}, {2, SampleItem(kSword)}});
    // A height of 4 differs from the default, so the later check on y proves that the drop appears
    // where the player stands.
    P(a).Owner().SetPosition({3, 4, 0});
    P(a).SetState(Entity::kMoving);
    Send(a, kCmdPlayerDropItem, std::int32_t{0});
    EXPECT_EQ(P(a).inventory()[0], SampleItem(kPotion, 1)) << "only while idle";
    EXPECT_TRUE(GroundItems().empty());

    P(a).SetState(Entity::kIdle);
    struct Case {
        std::int32_t index;
        const char* groundTemplate;
        const char* name;
        // Only the amount is compared with the slot afterwards: a potion stack of 2 goes to 1, and
        // single items go to an empty slot.
        ItemSlot left;
    };
    const Case cases[] = {
        {0, "DropHealingPotion", kPotion, ItemSlot{}},
        {1, "DropManaPotion", kManaPotion, SampleItem(kManaPotion, 1)},
        {2, "DropEquipment", kSword, ItemSlot{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = GroundItems();
        Send(a, kCmdPlayerDropItem, c.index);
        EXPECT_EQ(P(a).inventory()[std::size_t(c.index)].amount, c.left.amount);
        const auto after = GroundItems();
        ASSERT_EQ(after.size(), before.size() + 1);
        // Taking the last element as the new drop relies on the scene search listing objects in
        // the order they were made.
        DropItem* drop = after.back();
        EXPECT_EQ(drop->Owner().Name(), c.groundTemplate);
        EXPECT_EQ(drop->item_name(), c.name);
        EXPECT_EQ(drop->items, SampleItem(c.name, 1));
        EXPECT_EQ(drop->_position.y, 4);
        EXPECT_EQ(drop->_position.z, 0);
        // The drop may land up to 2 to either side, so x lies between 1 and 5, while y and z match
        // the player exactly.
        EXPECT_LE(std::abs(drop->_position.x - 3), 2);
    }
    // Slot 2 lost its sword in the last case above, and -1 and 30 are no valid slots, so the
    // ground still holds the three earlier drops.
    for (std::int32_t index : {2, -1, 30}) Send(a, kCmdPlayerDropItem, index);
    EXPECT_EQ(GroundItems().size(), 3u) << "empty or invalid slots drop nothing";
    EXPECT_EQ(Sounds(a, kTargetDropItem), 3u);
}

TEST_F(PlayerLootTest, WhatMayNotBeTradedOrThrownAwayOrIsOutAsAPetStaysInTheInventory) {
    const std::size_t a = Looter("Ann", 3, 0, {{0, SampleItem(kCharm)}, {1, SampleItem("봉인된 편지")},
                                               {2, SampleItem("늑대 새끼 호루라기")}});
    // The summoned state is a handle to a network object, so the pet has to be really spawned to
    // get an id the handle can carry.
    engine::GameObject& pet = engine::GameObject::Create("Pet");  // alive, with a network id
    pet.AddComponent<engine::net::NetworkIdentity>().assetId = "Creature";
    pet.AddComponent<Npc>().setHealth(100);
    objects.Spawn(*pet.GetComponent<engine::net::NetworkIdentity>());
    ItemSlot petItem = SampleItem("늑대 소환석");
    petItem.item.petSummoned = ObjectHandle{network.NetId(pet)};
    // With an id of 0 the item would count as having no pet out, and the last case would test
    // nothing.
    ASSERT_NE(petItem.item.petSummoned.netId, 0u);
    P(a).InventorySet(3, petItem);
    const std::vector<ItemSlot> before = P(a).inventory();
    for (std::int32_t index : {0, 1, 2, 3}) Send(a, kCmdPlayerDropItem, index);
    EXPECT_EQ(P(a).inventory(), before) << "not tradable, not destroyable, not destroyable, a summoned pet's";
    EXPECT_TRUE(GroundItems().empty());
    EXPECT_EQ(Sounds(a, kTargetDropItem), 0u);
}

TEST_F(PlayerLootTest, AnArenaDeathTakesOneOfTwoOrMoreEquippedItemsAndTheClientCannotAskForIt) {
    std::string error;
    ASSERT_NE(engine::SceneReader::Instantiate("GameConfig", {}, error), nullptr) << error;
    const std::size_t a = Looter("Ann");
    // Eleven empty slots match the player's default equipment list, which makes 6 and 7 the two
    // ring slots.
    for (int i = 0; i < 11; ++i) P(a).EquipmentAdd(ItemSlot{});
    P(a).EquipmentSet(6, SampleItem(kRing));
    // Having loot and losing it are separate questions: one worn ring is enough for the first but
    // not for the second.
    EXPECT_TRUE(P(a).HasEquippedLoot());
    P(a).DropLoots();
    EXPECT_EQ(P(a).equipment()[6], SampleItem(kRing)) << "a single equipped item stays";

    P(a).EquipmentSet(7, SampleItem(kRing));
    // Two rings are worn now, so a loss would be possible. That nothing drops is therefore due to
    // the command being refused.
    Send(a, kCmdDropEquipmentItem);
    EXPECT_FALSE(P(a).equipment()[6].IsEmpty()) << "refused as a command";
    EXPECT_TRUE(GroundItems().empty());
    // Either ring picked: the first slot holding that name loses its ring.
    for (int round = 0; round < 2; ++round) {
        // The ring is put back so that two are worn again. With only the one in slot 7 left, the
        // second call would take nothing.
        P(a).EquipmentSet(6, SampleItem(kRing));
        P(a).DropLoots();
        EXPECT_TRUE(P(a).equipment()[6].IsEmpty()) << round;
        EXPECT_EQ(P(a).equipment()[7], SampleItem(kRing)) << round;
    }
    ASSERT_EQ(GroundItems().size(), 2u);
    EXPECT_EQ(GroundItems()[0]->items, SampleItem(kRing));
    EXPECT_EQ(GroundItems()[0]->Owner().Name(), "DropEquipment");
}

}  // namespace
}  // namespace zarvo::test
