// Creatures as an observing client meets them, on a map server with a navigation mesh
// (walkable 0..20 x 0..20) and a real character store: a dead monster leaves the clients
// when its body is hidden and comes back at its respawn; a monster scroll's monsters carry
// their template's name; a pet summoned from its item through the command spawns for the
// client, fights, is put away, and its item keeps the pet's values through a save and a load.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/SceneReader.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "tests/zones/StoredMapFixture.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Pet.hpp"
#include "zones/CharacterBinding.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

constexpr const char* kStone = "늑대 소환석";
constexpr const char* kSlimeScroll = "슬라임 소환 주문서";
constexpr int kPlayerLayer = 10;  // what the creature templates' proximity looks for

class CreaturesOnClientsTest : public StoredMapTest {
protected:
    // A level-5 warrior at (5, 5) with a body the creatures' proximity sees.
    std::size_t Hero() {
        return AddPlayer("Hero", "Warrior", [](Player& p) {
            p.Owner().SetLayer(kPlayerLayer);
            p.Owner().AddComponent<engine::BoxCollider2D>();
            p.Owner().SetPosition({5, 5, 0});
            p.setLevel(5);
            while (p.inventory().size() < static_cast<std::size_t>(p.inventorySize)) p.InventoryAdd({});
        });
    }
    Monster& Spawned(const std::string& templateName, engine::Vector3 at) {
        std::string error;
        engine::GameObject* object = engine::SceneReader::Instantiate(templateName, at, error);
        EXPECT_NE(object, nullptr) << error;
        network.Spawn(*object);
        Frame();  // started: at full health
        return *object->GetComponent<Monster>();
    }
    // Client i's copy of a server object, none when it has none.
    engine::GameObject* Copy(std::size_t i, const engine::GameObject& object) {
        engine::net::NetworkIdentity* copy = C(i).copies->Find(network.NetId(object));
        return copy ? &copy->Owner() : nullptr;
    }
    // Frames of 0.25 s until `done`, for at most `seconds` of game time; the time it took.
    std::optional<double> FramesUntil(double seconds, const std::function<bool()>& done) {
        for (double t = 0; t <= seconds; t += 0.25) {
            if (done()) return t;
            Frame(0.25);
        }
        return std::nullopt;
    }
    CharacterData SaveAndLoad(const CharacterData& data) {
        std::optional<CharacterData> loaded;
        store->Save(data, false, [](StoreResult<bool> r) { EXPECT_TRUE(r.IsOk() && r.Value()); });
        store->Load(data.name, [&](StoreResult<std::optional<CharacterData>> r) {
            if (r.IsOk()) loaded = r.Value();
        });
        Pump();
        EXPECT_TRUE(loaded.has_value());
        return loaded.value_or(CharacterData{});
    }
};

TEST_F(CreaturesOnClientsTest, ADeadMonsterLeavesTheClientsWhenItsBodyIsHiddenAndReturnsAtItsRespawn) {
    Hero();
    Monster& slime = Spawned("Slime", {7, 5, 0});
    ASSERT_EQ(slime.deathTime, 30);
    ASSERT_EQ(slime.respawnTime, 10);
    ASSERT_TRUE(Until([&] { return Copy(0, slime.Owner()) != nullptr; })) << "the client sees the monster";

    slime.setHealth(0);
    Frame();
    ASSERT_EQ(slime.state(), Entity::kDead);
    const std::optional<double> gone = FramesUntil(45, [&] { return Copy(0, slime.Owner()) == nullptr; });
    ASSERT_TRUE(gone) << "a hidden body leaves the client";
    EXPECT_GE(*gone, 29.5);
    EXPECT_LE(*gone, 31.0) << "at the death time, not at the respawn";

    const std::optional<double> back = FramesUntil(15, [&] { return Copy(0, slime.Owner()) != nullptr; });
    ASSERT_TRUE(back) << "the respawned monster comes back to the client";
    EXPECT_LE(*back, 11.5);
    EXPECT_EQ(slime.state(), Entity::kIdle);
    EXPECT_EQ(slime.Position2D(), slime.startPosition) << "shown where it respawned";
}

TEST_F(CreaturesOnClientsTest, AMonsterScrollsMonstersAreNamedAfterTheirTemplate) {
    const std::size_t hero = Hero();
    P(hero).InventorySet(0, SampleItem(kSlimeScroll, 2));
    Send(hero, kCmdUseInventoryItem, 0);
    Frame();
    EXPECT_EQ(P(hero).inventory()[0].amount, 1);
    int slimes = 0;
    for (const Monster* m : engine::SceneManager::FindObjectsOfType<Monster>()) {
        EXPECT_EQ(m->Owner().Name(), "Slime");
        EXPECT_NE(network.NetId(m->Owner()), 0u) << "spawned for the clients";
        ++slimes;
    }
    EXPECT_GT(slimes, 0);
}

TEST_F(CreaturesOnClientsTest, APetGoesFromItsItemToTheClientsIntoAFightAndBackIntoItsItemThroughASave) {
    const std::size_t hero = Hero();
    ItemSlot stone = SampleItem(kStone);
    stone.item.petHealth = 50;
    P(hero).InventorySet(2, stone);

    Send(hero, kCmdUseInventoryItem, 2);
    Frame();
    auto* pet = dynamic_cast<Pet*>(P(hero).activePet());
    ASSERT_NE(pet, nullptr) << "summoned through the command";
    EXPECT_EQ(pet->Owner().Name(), "WolfPup");
    EXPECT_EQ(pet->health(), 50) << "the item's health";
    EXPECT_EQ(pet->Position2D(), P(hero).petDestination()) << "beside its owner, not on it";
    EXPECT_NE(pet->Position2D(), P(hero).Position2D());
    const std::uint32_t petId = network.NetId(pet->Owner());
    ASSERT_NE(petId, 0u) << "a networked pet";
    EXPECT_EQ(P(hero).inventory()[2].item.petSummoned.netId, petId) << "the item names its pet while it is out";
    ASSERT_TRUE(Until([&] { return Copy(hero, pet->Owner()) != nullptr; })) << "the client sees the pet";

    // Out, the pet's item goes neither to the ground nor into the trash.
    Send(hero, kCmdPlayerDropItem, 2);
    Send(hero, kCmdSwapInventoryTrash, 2);
    EXPECT_EQ(P(hero).inventory()[2].amount, 1);

    // A weak monster beside the pet attacks the owner: the pet defends it and kills it.
    Monster& slime = Spawned("Slime", {4, 6, 0});
    slime.setHealth(2);
    P(hero).OnAggro(&slime);
    ASSERT_TRUE(FramesUntil(15, [&] { return slime.health() == 0; })) << "the pet bites";
    EXPECT_GT(pet->level() * 1000 + pet->experience(), 1000) << "the kill is the pet's experience";
    ASSERT_TRUE(FramesUntil(5, [&] { return P(hero).CanUnsummonPet(); }));
    const std::int32_t health = pet->health(), level = pet->level();
    const std::int64_t experience = pet->experience();

    Send(hero, kCmdPetUnsummon);
    Frame();
    EXPECT_EQ(P(hero).activePet(), nullptr);
    ASSERT_TRUE(Until([&] { return C(hero).copies->Find(petId) == nullptr; })) << "the pet leaves the client";
    const Item& item = P(hero).inventory()[2].item;
    EXPECT_FALSE(item.petSummoned) << "put away";
    EXPECT_EQ(item.petHealth, health);
    EXPECT_EQ(item.petLevel, level);
    EXPECT_EQ(item.petExperience, experience);
    EXPECT_FALSE(Logged("not found in owners")) << "every write-back found the item";

    const CharacterData loaded = SaveAndLoad(CharacterBinding::Snapshot(P(hero)));
    engine::GameObject* again = CharacterBinding::LoadPlayer(loaded);
    ASSERT_NE(again, nullptr);
    const Item& kept = again->GetComponent<Player>()->inventory()[2].item;
    EXPECT_EQ(kept.name(), kStone);
    EXPECT_EQ(kept.petHealth, health);
    EXPECT_EQ(kept.petLevel, level);
    EXPECT_EQ(kept.petExperience, experience);
}

}  // namespace
}  // namespace zarvo::test
