// Item records and slots: their wire bytes, the enhancement bonuses, option and magic values
// (with a failed step keeping the item whole), slot amounts and pet items.
#include "world/items/Item.hpp"

#include <gtest/gtest.h>

#include "engine/net/NetStreams.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/world/WorldTestSupport.hpp"
#include "world/Extensions.hpp"
#include "world/items/ItemSlot.hpp"
#include "world/items/PetItem.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {
namespace {

using worldtest::Hex;

// Option ids count these rows from 1, with 0 meaning no option, so id 1 is the first "damage" row
// and id 4 the second. The repeated "damage" type lets a test see that a later option replaces an
// earlier one, and "sparkle" (id 5) is a type word that no bonus answers to. Reordering the rows
// changes the ids that the tests below pass in.
CSVReader::Table OptionTable() {
    auto row = [](std::string type, std::string value) {
        return CSVReader::Row{{"introduce", type + " +" + value}, {"type", type}, {"value", value}, {"Weapon", "1"}};
    };
    return {row("damage", "5"), row("defense", "3"), row("cc_prop", "7"), row("damage", "9"), row("sparkle", "4")};
}

TEST(ItemRecord, WireFormsOfAnEmptySlotAndOfAnItemWithAmount) {
    // A default item writes no wider value anywhere, so all of its fields and the amount come out
    // as zero bytes.
    EXPECT_EQ(engine::NetWrite(ItemSlot()), std::vector<std::uint8_t>(122, 0));

    Item item;
    item.hash = Extensions::GetStableHashCode("abc");
    // -1 is written as a marker byte and four 0xFF bytes, so a small negative number takes five
    // bytes where zero takes one.
    item.magic_id = -1;
    const auto bytes = engine::NetWrite(ItemSlot(item, 3));
    std::vector<std::uint8_t> expected{0xFA, 0xEB, 0xEC, 0x0B};
    // The record grows from 122 to 129 bytes: 4 for the hash, 55 zeros, 5 for magic_id, 64 zeros
    // and 1 for the amount, which comes last. Adding, removing or moving a field shifts these
    // counts.
    expected.insert(expected.end(), 55, 0);
    expected.insert(expected.end(), {0xFB, 0xFF, 0xFF, 0xFF, 0xFF});
    expected.insert(expected.end(), 64, 0);
    expected.push_back(0x03);
    EXPECT_EQ(Hex(bytes), Hex(expected));
}

TEST(ItemRecord, ReadsBackEveryFieldAndAnUnknownPetAsNone) {
    Item item;
    // The values differ in kind on purpose: negative integers, an object handle, a fraction and a
    // number too large for 16 bits, so a field that is skipped or read at the wrong width breaks
    // the comparison.
    item.hash = -12345;
    item.petSummoned = ObjectHandle{900};
    item.petExperience = -1;
    item.opt3 = 2288;
    item.mgc_bloodsteal = 0.25f;
    item.mgc_lightening_damage = 70000;
    const ItemSlot slot(item, 20);
    const auto bytes = engine::NetWrite(slot);
    EXPECT_EQ(engine::NetRead<ItemSlot>(bytes), slot);

    // The predicate decides whether a handle's id is known. Refusing every id clears petSummoned
    // but must not disturb the reading of the fields after it, which the comparison with the whole
    // expected item proves.
    const auto unknownPet = engine::NetRead<ItemSlot>(bytes, [](std::uint32_t) { return false; });
    EXPECT_FALSE(unknownPet.item.petSummoned);
    Item expected = item;
    expected.petSummoned = {};
    EXPECT_EQ(unknownPet.item, expected);

    auto cut = bytes;
    // Dropping the last byte takes away the slot's amount. A short buffer has to throw instead of
    // giving a slot with a default amount.
    cut.pop_back();
    EXPECT_THROW(engine::NetRead<ItemSlot>(cut), engine::NetEncodingError);
}

TEST(ItemRecord, EnhancementBonusOfTheTemplateBonus) {
    struct Case {
        std::int32_t bonus, level, expected;
    };
    // A positive bonus below 10 gives the level itself: 5 at level 3 gives 3, not 1. From 10 up
    // the result is bonus * level / 10 with the fraction dropped, so 25 at level 3 is 7.5 and
    // gives 7. Negative bonuses are cut towards zero as well, -15 at level 3 giving -4, and they
    // get no minimum. A zero bonus stays zero at any level.
    const Case cases[] = {{5, 3, 3},  {1, 7, 7},    {9, 2, 2}, {10, 3, 3}, {15, 3, 4},
                          {25, 3, 7}, {-15, 3, -4}, {0, 3, 0}, {0, 0, 0},  {-5, 3, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Item::KanghwaBonus(c.bonus, c.level), c.expected) << c.bonus << " at " << c.level;
}

TEST(ItemRecord, EquipmentGetsItsBonusesOptionsAndMagicWhenBuilt) {
    test::LogCapture logs;
    // Both tables have to be in place before an Item is built, because the constructor works out
    // the option and magic values at once.
    csOptionItem::SetTable(OptionTable());
    CSVReader::Row magic;
    for (const char* column : {"damage_prop",
                               "defense_prop",
                               "health_prop",
                               "mana_prop",
                               "cc_prop",
                               "bc_prop",
                               "goldpop_prop",
                               "damage_level",
                               "defense_level",
                               "health_level",
                               "mana_level",
                               "damage",
                               "defense",
                               "health",
                               "mana",
                               "attackspeed",
                               "fire_damage",
                               "ice_damage",
                               "poison_damage",
                               "lightening_damage",
                               "fire_rest_prop",
                               "ice_rest_prop",
                               "poison_rest_prop",
                               "lightening_rest_prop",
                               "bloodsteal"})
        magic[column] = "2";
    // Bloodsteal is given a fraction to show that it is read as a float, unlike the whole-number
    // damage columns.
    magic["bloodsteal"] = "0.5";
    csMagicItem::SetTable({magic});

    worldtest::ItemTemplates templates;
    auto& sword = templates.Add<EquipmentItem>("Sword", 1);
    sword.category = "Weapon";
    sword.damageBonus = 25;
    sword.defenseBonus = 5;
    templates.Install();
    const auto& data = *ScriptableItem::dict().Find("Sword");

    // Options 1 (damage 5), 3 (cc_prop 7), 4 (damage 9: the later one replaces), 0 (none).
    Item item(data, 3, 0, 1, 3, 4, 0, 0);
    // 25 * 3 / 10 is 7.5, cut to 7, while the defense bonus of 5 is below 10 and gives the level,
    // 3. Health has no template bonus, so enhancement adds nothing to it.
    EXPECT_EQ(item.kanghwa_damageBonus, 7);
    EXPECT_EQ(item.kanghwa_defenseBonus, 3);
    EXPECT_EQ(item.kanghwa_healthBonus, 0);
    EXPECT_EQ(item.opt_damage, 9);
    EXPECT_EQ(item.opt_cc_prop, 7.0f);
    EXPECT_EQ(item.opt_defense, 0);
    // Magic id 0 picks the first row of the magic table. Unlike options, where 0 means none, magic
    // uses -1 for none.
    EXPECT_EQ(item.mgc_damage, 2);
    EXPECT_EQ(item.mgc_bloodsteal, 0.5f);

    // An unknown type word, an id beyond the table and magic -1 change nothing.
    Item plain(data, 0, 0, 5, 99, 0, 0, -1);
    EXPECT_EQ(plain.opt_damage, 0);
    EXPECT_EQ(plain.mgc_damage, 0);
    // Unknown types and ids out of range are passed over quietly; an error line is kept for values
    // that cannot be read.
    EXPECT_TRUE(logs.Messages("Logs", LogLevel::Error).empty());
}

TEST(ItemRecord, AFailedRecomputationKeepsTheWholeItemAndIsLogged) {
    test::LogCapture logs;
    auto table = OptionTable();
    table[1]["value"] = "lots";  // malformed row 1: option id 2
    csOptionItem::SetTable(table);
    csMagicItem::SetTable({});
    worldtest::ItemTemplates templates;
    templates.Add<EquipmentItem>("Axe", 1).damageBonus = 10;
    templates.Install();

    Item item(*ScriptableItem::dict().Find("Axe"), 2, 0, 1, 0, 0, 0, -1);
    ASSERT_EQ(item.kanghwa_damageBonus, 2);
    const Item before = item;
    // Both inputs change before the call. The new level alone would raise the damage bonus from 2
    // to 10 * 5 / 10 = 5, so a bonus stored before the bad option is met would show up in the
    // checks below.
    item.kanghwa = 5;
    item.opt2 = 2;
    EXPECT_FALSE(item.SetKanahwaDamage());
    EXPECT_EQ(item.kanghwa_damageBonus, before.kanghwa_damageBonus);  // not half-written
    EXPECT_EQ(item.opt_damage, before.opt_damage);
    const auto errors = logs.Messages("Logs", LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    // The message has to name both the item and the option id, so that the faulty table row can be
    // found from the log.
    EXPECT_NE(errors.back().find("Axe"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("option 2"), std::string::npos) << errors.back();
}

TEST(ItemSlotAmounts, IncreaseAndDecreaseStayWithinTheStack) {
    worldtest::ItemTemplates templates;
    templates.Add("Stone", 10);
    templates.Install();
    const Item stone(*ScriptableItem::dict().Find("Stone"));
    // `returned` is the amount really moved, not the amount asked for, and callers can carry the
    // rest elsewhere.
    struct Case {
        std::int32_t amount, change, returned, after;
        bool increase;
    };
    // With a stack of 10, adding 5 to 8 moves only 2, and taking 5 from 3 moves only 3. A negative
    // change moves nothing in either direction, so an increase cannot be used to take items away.
    const Case cases[] = {
        {8, 5, 2, 10, true},   {8, -1, 0, 8, true}, {12, 1, 0, 12, true},  // over the stack: never lowered
        {0, 25, 10, 10, true}, {3, 5, 3, 0, false}, {3, -2, 0, 3, false}, {3, 2, 2, 1, false},
    };
    for (const auto& c : cases) {
        ItemSlot slot(stone, c.amount);
        EXPECT_EQ(c.increase ? slot.IncreaseAmount(c.change) : slot.DecreaseAmount(c.change), c.returned)
            << c.amount << (c.increase ? " + " : " - ") << c.change;
        EXPECT_EQ(slot.amount, c.after);
    }
    // An item whose template is gone has no room at all.
    Item ghost;
    // No template has this hash, so no stack size can be looked up. Increase then returns 0, and
    // name() gives an empty string instead of failing.
    ghost.hash = 4242;
    ItemSlot lost(ghost, 1);
    EXPECT_EQ(lost.IncreaseAmount(3), 0);
    EXPECT_EQ(lost.item.name(), "");
}

TEST(ItemRecord, PetItemsStartWithALevelOnePetAtItsTemplatesMaximumHealth) {
    // The lookup is shared static state and must be set before a pet item is built, since the
    // constructor asks it for the starting health. At level 1 a Wolf gets 80 + 10 * 0 = 80.
    PetItem::SetMaxHealthLookup(
        [](const std::string& pet, std::int32_t level) { return pet == "Wolf" ? 80 + 10 * (level - 1) : 0; });
    worldtest::ItemTemplates templates;
    templates.Add<PetItem>("WolfWhistle", 1).petTemplate = "Wolf";
    templates.Add("Stone");
    templates.Install();
    const Item pet(*ScriptableItem::dict().Find("WolfWhistle"));
    EXPECT_EQ(pet.petLevel, 1);
    EXPECT_EQ(pet.petHealth, 80);
    EXPECT_EQ(pet.petExperience, 0);
    EXPECT_EQ(pet.magic_id, -1);
    const Item stone(*ScriptableItem::dict().Find("Stone"));
    // Items that are not pets keep zero in the pet fields, so a petLevel of 0 marks them apart
    // from a new pet at level 1.
    EXPECT_EQ(stone.petLevel, 0);
    EXPECT_EQ(stone.petHealth, 0);
    // Clears the shared lookup so that later tests do not see this one.
    PetItem::SetMaxHealthLookup({});
}

TEST(ItemRecord, TooltipFillsPlaceholdersAndAnEmptySlotHasNone) {
    worldtest::ItemTemplates templates;
    auto& ring = templates.Add<EquipmentItem>("Ring", 1);
    ring.category = "Ring";
    // 0.125 is 12.5 percent, which the tooltip shows as the whole number 12.
    ring.criticalChanceBonus = 0.125f;
    ring.toolTip = "{NAME} {CATEGORY} +{KANGHWA} crit {CRITICALCHANCEBONUS}% x{AMOUNT} sell {SELLABLE}";
    templates.Install();
    csOptionItem::SetTable({});
    Item item(*ScriptableItem::dict().Find("Ring"), 4);
    EXPECT_EQ(ItemSlot(item, 2).ToolTip(), "Ring Ring +4 crit 12% x2 sell No");
    // An amount of 0 makes the slot empty even though it still holds a valid item, so the amount
    // is what decides.
    EXPECT_EQ(ItemSlot(item, 0).ToolTip(), "");
}

}  // namespace
}  // namespace zarvo
