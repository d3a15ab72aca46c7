// The pet: its leash to the owner (walk back, warp back), its removal without owner and
// after death, its experience against its own cap and the owner's level, whom it may
// attack and when it switches target, and the write-back into the owner's pet item.
#include <gtest/gtest.h>

#include "engine/net/NetworkWriter.hpp"
#include "tests/world/creatures/CreatureFixture.hpp"
#include "world/creatures/Pet.hpp"
#include "world/items/PetItem.hpp"

namespace zarvo::test {
namespace {

// A stand-in owner: a player kind that records what its pet reports.
class PetOwnerStandIn : public StandInPlayer, public IPetOwner {
public:
    // The name is kept as a string of its own, so a report can still be read after its target is
    // destroyed.
    struct Report {
        std::string target;
        bool wasAlive;
    };
    std::vector<Report> reports;

    Entity& PetOwnerEntity() override { return *this; }
    // With the owner at the origin this gives (-1, 0), the default place in MakePet and the point
    // that the warp cases compare with.
    engine::Vector2 petDestination() const override { return Position2D() - engine::Vector2{1, 0}; }
    void OnPetDealtDamage(Entity& target, bool wasAlive) override { reports.push_back({target.Name(), wasAlive}); }
    engine::Color PetOwnerLabelColor(const Entity*) const override { return engine::Color::Red(); }
};

class PetTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        // SetUp runs before each test, but this flag outlives the fixture, so the type is
        // registered once per process.
        static bool registered = false;
        if (!registered) {
            engine::MethodRegistry::Register<PetOwnerStandIn>().Inherit<Entity>();
            registered = true;
        }
        owner = &Make<PetOwnerStandIn>("Owner", 0, 0);
        owner->setLevel(5);
        owner->_healthMax = {100, 0};
        owner->setHealth(100);
    }

    // A pet at its place by the owner (x - 1), or at (x, y) when given.
    Pet& MakePet(const std::string& name = "Pup", float x = -1, float y = 0) {
        Pet& pet = Make<Pet>(name, x, y);
        pet._healthMax = {50, 0};
        pet.setHealth(50);
        pet.skillTemplates = {"Normal Bite"};
        // The pet's own cap stays above the owner levels used here (at most 5), so it is the
        // owner's level that limits it.
        pet.maxLevel = 10;
        // The owner has to be set before the next frame: a pet without one is unspawned in its
        // update.
        pet.setOwner(owner);
        return pet;
    }

    PetOwnerStandIn* owner = nullptr;
};

// The pet's four fields take the bits from 0x1000 upwards, each double the one before. Both the
// list order and the bits are compared, so reordering the fields breaks this test.
TEST_F(PetTest, SyncFieldsFollowTheEntityBitsInDeclarationOrder) {
    const auto fields = Pet::SyncFields();
    ASSERT_EQ(fields.size(), 4u);
    const std::pair<std::string_view, std::uint32_t> expected[] = {
        {"_owner", 0x1000}, {"_experience", 0x2000}, {"defendOwner", 0x4000}, {"autoAttack", 0x8000}};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, expected[i].first);
        EXPECT_EQ(fields[i].bit, expected[i].second);
    }
    Pet& pet = MakePet();
    Frames(1);
    // Creating the pet may leave bits set; clearing them makes the two setters below the sole
    // source of the mask.
    pet.syncMask().Clear();
    pet.setDefendOwner(false);
    pet.setAutoAttack(true);  // unchanged: no bit
    // The whole mask is compared, so a bit set by the unchanged autoAttack would fail here too.
    EXPECT_EQ(pet.syncMask().Bits(), Pet::kDefendOwnerBit);
    engine::NetworkWriter w;
    // The first state carries the fields whatever the mask says: autoAttack is in the bytes
    // although its bit is not set.
    WriteSyncFirstState<Pet>(pet, Pet::SyncFields(), w);
    // owner id (packed), experience 0, defendOwner 0, autoAttack 1
    const auto bytes = w.Bytes();
    // The packed id can vary in length, so the three values after it are read from the end. Four
    // bytes is the least possible: one for the id and one for each value.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[bytes.size() - 3], 0);
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_EQ(bytes[bytes.size() - 1], 1);
}

// The distances in the case names are measured from the place by the owner, not from the owner: a
// pet at x = -7 is 6 from (-1, 0), and one at x = -17 is 16 from it.
TEST_F(PetTest, StaysByItsOwner) {
    // petAt and state are what the pet is put into; nextState and warped are what one further
    // frame must make of it.
    struct Case {
        const char* what;
        engine::Vector2 petAt;
        const char* state;
        const char* nextState;
        bool warped;
    };
    // The place by the owner is (-1, 0).
    const Case cases[] = {
        {"idle within reach stays", {-4, 0}, "IDLE", "IDLE", false},
        {"idle 6 away walks back", {-7, 0}, "IDLE", "MOVING", false},
        {"moving 6 away keeps its course", {-7, 0}, "MOVING", "MOVING", false},
        {"16 away is warped", {-17, 0}, "IDLE", "IDLE", true},
        {"16 away while moving is warped", {-17, 0}, "MOVING", "IDLE", true},
    };
    for (const Case& c : cases) {
        Pet& pet = MakePet(c.what);
        Frames(1);
        pet.Owner().SetPosition({c.petAt.x, c.petAt.y, 0});
        pet.SetState(c.state);
        // The destination lies beyond each starting point, so the walk cannot end by arrival
        // within the tested frame: from x = -7 there are still 23 units to go.
        if (std::string_view(c.state) == "MOVING") pet.agent()->SetDestination({-30, 0});  // keeps walking
        Frames(1);
        EXPECT_EQ(pet.state(), c.nextState) << c.what;
        // A warp lands exactly on petDestination, while a pet that stays or is still walking is
        // somewhere else, so exact equality tells the two apart.
        EXPECT_EQ(pet.Position2D() == engine::Vector2(-1, 0), c.warped) << c.what;
        // The object is freed at the end of a frame, hence the extra frame before the next case
        // makes its pet.
        engine::Destroy(pet.Owner());
        Frames(1);
    }
}

// A frame lasts 0.25 s. The death is noticed in the first frame; seven more make 1.75 s and the
// eighth reaches 2 s, when the body goes. The pet without owner is gone in that first frame.
TEST_F(PetTest, GoesWithoutOwnerAndTwoSecondsAfterDeath) {
    Pet& orphan = MakePet("Orphan");
    Pet& mortal = MakePet("Mortal");
    Frames(1);
    orphan.setOwner(nullptr);
    mortal.setHealth(0);
    Frames(1);
    EXPECT_EQ(network.unspawned, std::vector<std::string>{"Orphan"});
    EXPECT_EQ(mortal.state(), "DEAD");
    Frames(7);  // 1.75 s after the death
    EXPECT_EQ(network.unspawned.size(), 1u);
    Frames(1);
    EXPECT_EQ(network.unspawned, (std::vector<std::string>{"Orphan", "Mortal"}));
}

// Levels are paid for one after the other: 75 - 10 = 65 reaches level 2, 65 - 60 = 5 reaches level
// 3 with 5 left. With the owner at level 2, 500 - 10 = 490 remains at level 2 and is cut to its
// requirement of 60.
TEST_F(PetTest, ExperienceLevelsUpToTheOwnersLevelAndStopsAtTheRequirement) {
    // start and write are passed to setExperience in turn. Both are absolute values, not gains:
    // after 15 has given level 2 with 5 left, writing 1 stores 1.
    struct Case {
        const char* what;
        std::int32_t ownerLevel;
        std::int64_t start;
        std::int64_t write;
        std::int32_t level;
        std::int64_t experience;
    };
    // Requirements: level 1 needs 10, level 2 needs 10 + 50 = 60, level 3 needs 10 + 162.
    const Case cases[] = {
        {"two thresholds at once carry the rest", 5, 0, 75, 3, 5},
        {"at the owner's level it caps at the requirement", 1, 0, 500, 1, 10},
        {"one level below the owner", 2, 0, 500, 2, 60},
        {"lowering below 0 stores 0", 5, 4, -3, 1, 0},
        {"lowering keeps the level", 5, 15, 1, 2, 1},
    };
    for (const Case& c : cases) {
        // The cases share one owner, so each sets the level anew, before the writes that are
        // limited by it.
        owner->setLevel(c.ownerLevel);
        Pet& pet = MakePet(c.what);
        Frames(1);
        pet.setExperience(c.start);
        pet.setExperience(c.write);
        EXPECT_EQ(pet.level(), c.level) << c.what;
        EXPECT_EQ(pet.experience(), c.experience) << c.what;
        engine::Destroy(pet.Owner());
        Frames(1);
    }
}

// Under the level 5 owner, 100 would pass two thresholds. With the owner destroyed the pet stays
// at level 1 and the value is cut to 10. No frame runs in between, since an update may remove a
// pet without owner.
TEST_F(PetTest, ExperienceWithTheOwnerGoneGainsNoLevel) {
    Pet& pet = MakePet();
    Frames(1);
    engine::Destroy(owner->Owner());
    pet.setExperience(100);
    EXPECT_EQ(pet.level(), 1);
    EXPECT_EQ(pet.experience(), 10);
}

// Ownership is what decides: the owner, another pet of the same owner and the pet itself are
// refused, while a foreign player and that player's pet are accepted.
TEST_F(PetTest, AttacksOnlyWhatDoesNotBelongToItsOwner) {
    Pet& pet = MakePet();
    Pet& sibling = MakePet("Sibling", -1, 1);
    Monster& slime = MakeMonster("Slime", 2, 0);
    PetOwnerStandIn& stranger = Make<PetOwnerStandIn>("Stranger", 3, 0);
    stranger._healthMax = {10, 0};
    stranger.setHealth(10);
    // Built by hand because MakePet would tie it to the fixture's owner. It gets health because a
    // target without any is refused, as the slime shows below.
    Pet& strangersPet = Make<Pet>("StrangersPet", 3, 1);
    strangersPet._healthMax = {10, 0};
    strangersPet.setHealth(10);
    strangersPet.setOwner(&stranger);
    Frames(1);
    EXPECT_FALSE(pet.CanAttack(*owner));
    EXPECT_FALSE(pet.CanAttack(sibling));
    EXPECT_FALSE(pet.CanAttack(pet));
    EXPECT_TRUE(pet.CanAttack(slime));
    EXPECT_TRUE(pet.CanAttack(stranger));
    EXPECT_TRUE(pet.CanAttack(strangersPet));
    slime.setHealth(0);
    EXPECT_FALSE(pet.CanAttack(slime));
    // Aggro passes through the same restriction: being provoked by its own owner gives the pet no
    // target.
    pet.OnAggro(owner);
    EXPECT_EQ(pet.target(), nullptr);
}

// The limit is 10 * 0.8 = 8 and the comparison is strict, so 7.9 switches and exactly 8 does not.
TEST_F(PetTest, SwitchesOnlyToANewAttackerCloserThanFourFifths) {
    // The current target stands 10 from the pet; a newcomer at 0.7 and 0.79 of that wins,
    // at 0.8 and 0.9 it does not.
    const std::pair<float, bool> cases[] = {{7, true}, {7.9f, true}, {8, false}, {9, false}};
    for (const auto& [distance, switches] : cases) {
        Pet& pet = MakePet("Pup", 0, 0);
        // The leash is widened far past the monsters, 10 units away at most, so that it plays no
        // part in the choice of target.
        pet.teleportDistance = pet.returnDistance = pet.followDistance = 100;
        Monster& first = MakeMonster("First", 0, 10);
        Monster& second = MakeMonster("Second", distance, 0);
        Frames(1);
        // The order matters: the first call fills the empty target, and the second then has to
        // beat it on distance.
        pet.OnAggro(&first);
        pet.OnAggro(&second);
        EXPECT_EQ(pet.target(), switches ? &second : &first) << distance;
        for (engine::GameObject* o : {&pet.Owner(), &first.Owner(), &second.Owner()}) engine::Destroy(*o);
        Frames(1);
    }
}

// A hit of 100 against 5 health kills, so the second call strikes a dead slime. It is still
// reported, with wasAlive false, which lets the owner tell a kill from a blow on a corpse.
TEST_F(PetTest, HitsAreReportedToTheOwnerWithTheVictimsLifeBeforeTheHit) {
    Pet& pet = MakePet();
    Monster& slime = MakeMonster("Slime", 0, 0);
    slime._healthMax = {5, 0};
    Frames(1);
    slime.setHealth(5);
    pet.DealDamageAt(slime, 100, 0, 0, 0, 0);
    pet.DealDamageAt(slime, 100, 0, 0, 0, 0);
    ASSERT_EQ(owner->reports.size(), 2u);
    EXPECT_TRUE(owner->reports[0].wasAlive);
    EXPECT_FALSE(owner->reports[1].wasAlive);
    EXPECT_EQ(owner->reports[0].target, "Slime");
}

TEST_F(PetTest, WritesItsStateIntoTheOwnersPetItem) {
    const auto& whistle = AddItem<PetItem>("Whistle");
    Pet& pet = MakePet();
    Frames(1);
    Item item(whistle);
    // This net id is what links an item to its pet. The kind of item is not enough, as slot 0
    // holds the same kind without the link and must stay as it was.
    item.petSummoned = ObjectHandle{network.NetId(pet.Owner())};
    owner->InventoryAdd(ItemSlot(Item(whistle), 1));  // another whistle first: not this pet's
    owner->InventoryAdd(ItemSlot(item, 1));
    pet.setLevel(3);
    pet.setHealth(20);
    // 7 is below the 172 that level 3 needs, so the write leaves the level at 3.
    pet.setExperience(7);
    pet.SyncToOwnerPetItem();
    const Item& written = owner->inventory()[1].item;
    EXPECT_EQ(written.petLevel, 3);
    EXPECT_EQ(written.petHealth, 20);
    EXPECT_EQ(written.petExperience, 7);
    EXPECT_EQ(owner->inventory()[0].item.petLevel, Item(whistle).petLevel);

    pet.setHealth(0);
    // No explicit sync here: the pet writes its item by itself when it dies.
    Frames(1);  // dies: health 0 recorded
    EXPECT_EQ(owner->inventory()[1].item.petHealth, 0);

    // The unlinked whistle in slot 0 remains, so the search still meets a pet item but finds no
    // match, and logs that.
    owner->InventorySet(1, ItemSlot{});
    pet.SyncToOwnerPetItem();
    EXPECT_TRUE(Logged("Pet(Pup) not found in owners(Owner) inventory"));
}

}  // namespace
}  // namespace zarvo::test
