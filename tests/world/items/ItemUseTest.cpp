// Using items through the one entry point: potions with half-to-even gains, equipment fit
// by category and ring side, pet summoning and the checks that come before any use.
#include "world/items/UsableItem.hpp"

#include <gtest/gtest.h>

#include "engine/random/Random.hpp"
#include "tests/world/WorldTestSupport.hpp"
#include "world/items/MonsterScrollItem.hpp"
#include "world/items/PetItem.hpp"
#include "world/items/PotionItem.hpp"

namespace zarvo {
namespace {

using worldtest::FakeUser;

// Looks the template up in the installed dictionary and casts it to the wanted type. The result is
// dereferenced without a check, so the name must already be installed, and with a type that casts
// to T.
template <class T>
const T& Template(std::string_view name) {
    return *dynamic_cast<const T*>(ScriptableItem::dict().Find(name));
}

TEST(ItemUse, PotionGainsRoundHalfToEvenAndUseUpOne) {
    struct Case {
        float usage;
        std::int32_t max, before, after;
    };
    // The gain is usage times maximum, rounded, then capped at the maximum. 0.125 * 20 = 2.5 goes
    // down to 2 and 0.375 * 20 = 7.5 goes up to 8, both to the even neighbour. 90 + 25 stops at
    // 100. The last case gains nothing, yet the potion is still used up.
    const Case cases[] = {
        {0.25f, 100, 10, 35}, {0.25f, 100, 90, 100}, {0.125f, 20, 0, 2}, {0.375f, 20, 0, 8}, {0, 100, 40, 40}};
    for (const auto& c : cases) {
        // Each case needs its own template set, because the usage values belong to the template
        // and not to the item in the slot.
        worldtest::ItemTemplates templates;
        auto& potion = templates.Add<PotionItem>("HealingPotion", 5);
        potion.usageHealth = c.usage;
        potion.usageMana = c.usage;
        templates.Install();
        FakeUser user(2, {});
        user.healthMax = user.manaMax = c.max;
        user.health = user.mana = c.before;
        // Slot 1 is used, not slot 0, so the test also shows that the index given to TryUse is the
        // one that is read and reduced.
        user.inventory.Set(1, ItemSlot(Item(Template<PotionItem>("HealingPotion")), 3));
        ASSERT_TRUE(Template<PotionItem>("HealingPotion").TryUse(user, 1));
        EXPECT_EQ(user.health, c.after) << c.usage << " of " << c.max;
        EXPECT_EQ(user.mana, c.after);
        EXPECT_EQ(user.inventory[1].amount, 2);
    }
}

TEST(ItemUse, APetPotionIsUsedUpWithoutAPetAndHealsOneThatIsOut) {
    worldtest::ItemTemplates templates;
    templates.Add<PotionItem>("PetFood", 5).usagePetHealth = 0.5f;
    templates.Install();
    const auto& food = Template<PotionItem>("PetFood");
    FakeUser user(1, {});
    user.inventory.Set(0, ItemSlot(Item(food), 2));
    // With no pet out there is nothing to heal, but the use still succeeds and costs one item.
    EXPECT_TRUE(food.TryUse(user, 0));
    EXPECT_EQ(user.inventory[0].amount, 1);
    user.petOut = true;
    user.petHealth = 10;
    user.petHealthMax = 30;
    EXPECT_TRUE(food.TryUse(user, 0));
    // Half of the pet's maximum of 30 is 15, added to the 10 it had.
    EXPECT_EQ(user.petHealth, 25);
    EXPECT_EQ(user.inventory[0].amount, 0);
}

TEST(ItemUse, TryUseChecksStateIndexSlotAndLevelFirst) {
    worldtest::ItemTemplates templates;
    auto& potion = templates.Add<PotionItem>("Elixir", 5);
    potion.usageHealth = 1;
    potion.minLevel = 3;
    templates.Add<PotionItem>("Other", 5);
    templates.Install();
    const auto& elixir = Template<PotionItem>("Elixir");
    FakeUser user(2, {});
    // The level equals minLevel exactly, which is enough. Each refusal below then has a single
    // cause, since the other conditions are met.
    user.level = 3;
    user.inventory.Set(0, ItemSlot(Item(elixir), 1));
    user.inventory.Set(1, ItemSlot(Item(Template<PotionItem>("Other")), 1));
    // -1 and 2 are the nearest indexes outside the two slots, so both ends of the range check are
    // covered.
    EXPECT_FALSE(elixir.TryUse(user, -1));
    EXPECT_FALSE(elixir.TryUse(user, 2));
    EXPECT_FALSE(elixir.TryUse(user, 1));  // the slot holds another template
    user.canUse = false;
    EXPECT_FALSE(elixir.TryUse(user, 0));
    user.canUse = true;
    user.level = 2;
    EXPECT_FALSE(elixir.TryUse(user, 0));
    // None of the refusals so far may have had any effect on the user.
    EXPECT_EQ(user.health, 0);
    user.level = 3;
    EXPECT_TRUE(elixir.TryUse(user, 0));
    EXPECT_FALSE(elixir.TryUse(user, 0));  // the slot is empty now
    // A usage of 1 restores the full maximum, and the refused second try adds nothing.
    EXPECT_EQ(user.health, 100);
}

TEST(ItemUse, EquipmentFitsByCategoryClassAndRingSide) {
    worldtest::ItemTemplates templates;
    auto add = [&](std::string name, std::string category, Owner owner) {
        auto& e = templates.Add<EquipmentItem>(std::move(name), 1);
        e.category = std::move(category);
        e.owner = owner;
    };
    add("Blade", "WeaponSword", Owner::Warrior);
    add("Bow", "Weapon", Owner::Archer);
    // The comparison runs one way: the item's category must begin with what the slot requires.
    // "WeaponSword" begins with "Weapon" and fits, while "Wea" is shorter than the requirement and
    // does not.
    add("Short", "Wea", Owner::All);
    add("Band", "Ring", Owner::All);
    add("Cap", "Helmat", Owner::All);
    templates.Install();
    // Slot 0 requires nothing and must be passed over. A plain prefix test would accept every
    // category there, and the Blade would land in 0 instead of 1.
    FakeUser user(1, {"", "Weapon", "Helmat", "Ringleft", "Ringright"});
    struct Case {
        const char* item;
        const char* className;
        std::int32_t slot;
    };
    const Case cases[] = {
        {"Blade", "Warrior", 1}, {"Blade", "Archer", -1},   {"Bow", "Archer", 1},
        {"Bow", "Warrior", -1},  {"Short", "Magician", -1},  // only a beginning of the required category
        {"Band", "Archer", 3},   {"Cap", "Magician", 2},
    };
    for (const auto& c : cases) {
        user.className = c.className;
        EXPECT_EQ(Template<EquipmentItem>(c.item).FindEquipableSlotFor(user, 0), c.slot)
            << c.item << " " << c.className;
    }
    const auto& band = Template<EquipmentItem>("Band");
    // The last argument picks the side: 0 is the left ring slot, 1 the right. Another value, or an
    // item that is no ring, finds no slot. The search without a side, as in the table above, gives
    // a ring the left slot.
    EXPECT_EQ(band.FindEquipableSlotForRing(user, 0, 1), 4);
    EXPECT_EQ(band.FindEquipableSlotForRing(user, 0, 0), 3);
    EXPECT_EQ(band.FindEquipableSlotForRing(user, 0, 2), -1);
    EXPECT_EQ(Template<EquipmentItem>("Cap").FindEquipableSlotForRing(user, 0, 1), -1);
    EXPECT_EQ(EquipmentItem::ClassNameOf(Owner::Magician), "Magician");
    EXPECT_EQ(static_cast<int>(Owner::Archer), 2);
}

TEST(ItemUse, EquippingSwapsWithWhatTheSlotHeld) {
    worldtest::ItemTemplates templates;
    for (const char* name : {"OldHelm", "NewHelm"}) templates.Add<EquipmentItem>(name, 1).category = "Helmat";
    templates.Install();
    // The helmet slot is at index 1, so the new helmet has to be matched by category and cannot
    // simply go to the first slot.
    FakeUser user(2, {"Weapon", "Helmat"});
    const Item oldHelm(Template<EquipmentItem>("OldHelm"));
    const Item newHelm(Template<EquipmentItem>("NewHelm"));
    user.equipment.Set(1, ItemSlot(oldHelm, 1));
    user.inventory.Set(0, ItemSlot(newHelm, 1));
    // The two items change places whole, so the old helmet keeps its own item values. Equipment is
    // moved and not used up, which is why the inventory slot still has an amount of 1.
    ASSERT_TRUE(Template<EquipmentItem>("NewHelm").TryUse(user, 0));
    EXPECT_EQ(user.equipment[1].item, newHelm);
    EXPECT_EQ(user.inventory[0].item, oldHelm);
    EXPECT_EQ(user.inventory[0].amount, 1);
}

TEST(ItemUse, APetIsSummonedWithLevelAndExperienceThenItsHealthWithinTheMaximum) {
    // The maximum is 50 per level, so 100 for the level 2 pet below.
    PetItem::SetMaxHealthLookup([](const std::string&, std::int32_t level) { return 50 * level; });
    worldtest::ItemTemplates templates;
    templates.Add<PetItem>("Egg", 1).petTemplate = "Dragon";
    templates.Install();
    const auto& egg = Template<PetItem>("Egg");
    FakeUser user(1, {});
    Item item(egg);
    item.petLevel = 2;
    item.petExperience = 40;
    item.petHealth = 500;  // more than the maximum at level 2
    user.level = 1;
    user.inventory.Set(0, ItemSlot(item, 1));
    // A player may summon a pet of the same level but not a higher one. Level 1 against 2 is
    // refused, and raising the player to 2 is enough.
    EXPECT_FALSE(egg.TryUse(user, 0));  // the pet's level is above the player's
    user.level = 2;
    ASSERT_TRUE(egg.TryUse(user, 0));
    ASSERT_EQ(user.summoned.size(), 1u);
    EXPECT_EQ(user.summoned[0].level, 2);
    EXPECT_EQ(user.summoned[0].experience, 40);
    // The stored 500 is cut to the maximum for the pet's own level. Level and experience have to
    // reach the pet first, because that maximum depends on the level.
    EXPECT_EQ(user.summoned[0].health, 100);
    // The handle of the summoned pet is written back into the item, which links the slot to the
    // pet. The item itself is kept.
    EXPECT_EQ(user.inventory[0].item.petSummoned, ObjectHandle{77});
    EXPECT_EQ(user.inventory[0].amount, 1);
    EXPECT_FALSE(egg.TryUse(user, 0));  // a pet is out
    user.petOut = false;
    // The slot is changed as a copy and put back with Set, with health 0 standing for a dead pet.
    ItemSlot dead = user.inventory[0];
    dead.item.petHealth = 0;
    user.inventory.Set(0, dead);
    EXPECT_FALSE(egg.TryUse(user, 0));
    PetItem::SetMaxHealthLookup({});
}

TEST(ItemUse, AMonsterScrollPlacesItsMonstersOnTheMapPlaneAroundTheUser) {
    worldtest::ItemTemplates templates;
    auto& scroll = templates.Add<MonsterScrollItem>("Summons", 5);
    // Only the first entry yields monsters. An entry without a name or with a count of 0 is
    // skipped, so three monsters are expected and not seven.
    scroll.spawns = {{"Slime", 3, 2.0f}, {"", 4, 1.0f}, {"Bat", 0, 1.0f}};
    templates.Install();
    FakeUser user(1, {});
    user.position = {10, 20, 0};
    user.inventory.Set(0, ItemSlot(Item(Template<MonsterScrollItem>("Summons")), 2));
    engine::Random::Shared().Seed(1);
    ASSERT_TRUE(Template<MonsterScrollItem>("Summons").TryUse(user, 0));
    ASSERT_EQ(user.monsters.size(), 3u);
    for (const auto& [name, at] : user.monsters) {
        EXPECT_EQ(name, "Slime");
        EXPECT_EQ(at.z, 0);
        // The spawn radius is 2, and the small margin allows for float rounding in the distance.
        EXPECT_LE((at - user.position).Magnitude(), 2.0f + 1e-5f);
    }
    EXPECT_EQ(user.inventory[0].amount, 1);

    // The points come from the user's seeded source, whatever the process-wide one does.
    const auto first = user.monsters;
    // A second use appends to this list, so it is emptied before the two rounds are compared.
    user.monsters.clear();
    // The user's source is set back to the seed that gives the first round, while the shared
    // source gets a different seed from before. Equal points therefore show that the shared source
    // plays no part.
    user.random.Seed(7);
    engine::Random::Shared().Seed(2);
    ASSERT_TRUE(Template<MonsterScrollItem>("Summons").TryUse(user, 0));
    EXPECT_EQ(user.monsters, first);
}

}  // namespace
}  // namespace zarvo
