// The option, magic-property and grade tables: bounds-checked rows, category columns, the
// option roll that never repeats a type, rarity ranges by translated word, and grades.
#include <gtest/gtest.h>

#include "engine/random/Random.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/world/WorldTestSupport.hpp"
#include "world/items/ItemSlot.hpp"
#include "world/tables/csEquipGrade.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {
namespace {

// Armor and ring default to "0", so a row spells out only the categories it allows, besides the
// weapon cell.
CSVReader::Row OptionRow(std::string type, std::string value, std::string weapon, std::string armor = "0",
                         std::string ring = "0") {
    return {{"introduce", "옵션 " + type},
            {"type", type},
            {"value", value},
            {"Weapon", weapon},
            {"Armor", armor},
            {"Ring", ring}};
}

// SetUp installs the same four option rows and five templates before each test, so a test may
// replace the option table, as the roll test does with an empty one, without affecting the next.
class DataTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Rows are numbered from 0, the option ids carried by items from 1, with 0 for no option.
        // Rows 0 and 2 share the type damage. Row 3 has a weapon cell with a leading blank, which
        // must not count as allowed.
        csOptionItem::SetTable({OptionRow("damage", "5", "1"), OptionRow("defense", "3", "0", "1"),
                                OptionRow("damage", "9", "1"), OptionRow("health", "7", " 1", "0", "1")});
        auto add = [&](std::string name, std::string category) {
            templates.Add<EquipmentItem>(std::move(name), 1).category = std::move(category);
        };
        // ArmorRing contains two of the known category words and Hat none of them; the other three
        // match their word exactly.
        add("Sword", "Weapon");
        add("Plate", "Armor");
        add("ArmorRing", "ArmorRing");
        add("Band", "Ring");
        add("Hat", "Hat");
        templates.Install();
    }
    // Looks the template up in the installed dictionary and dereferences the result directly, so
    // name must be one of the five from SetUp.
    ItemSlot Slot(std::string_view name, std::int32_t opt1 = 0) {
        ItemSlot slot(Item(*ScriptableItem::dict().Find(name)), 1);
        slot.item.opt1 = opt1;
        return slot;
    }
    worldtest::ItemTemplates templates;
    test::LogCapture logs;
};

TEST_F(DataTablesTest, OptionRowsAreBoundsCheckedAndIdsAreOneBased) {
    EXPECT_EQ(csOptionItem::GetOptionString(-1), "옵션 없음");
    EXPECT_EQ(csOptionItem::GetOptionString(4), "옵션 없음");
    EXPECT_EQ(csOptionItem::GetOptionString(1), "옵션 defense");
    EXPECT_EQ(csOptionItem::GetOptionClassType(-1), std::nullopt);
    EXPECT_EQ(csOptionItem::GetOptionClassType(99), std::nullopt);
    EXPECT_EQ(csOptionItem::GetOptionValue(2), 9);
    EXPECT_EQ(csOptionItem::GetOptionValue(17), 0);
    EXPECT_TRUE(csOptionItem::isSameType(1, 3));  // rows 0 and 2 are both "damage"
    EXPECT_FALSE(csOptionItem::isSameType(1, 2));
    // Id 0 has no row, so it shares a type with nothing; id 40 in the next check would be row 39,
    // past the four rows.
    EXPECT_FALSE(csOptionItem::isSameType(0, 1));
    EXPECT_FALSE(csOptionItem::isSameType(1, 40));
}

TEST_F(DataTablesTest, ACategoryTakesTheFirstWordItContainsAndOnlyExactlyOneAllows) {
    EXPECT_TRUE(csOptionItem::CanAddOption2(Slot("Sword"), 0));
    EXPECT_FALSE(csOptionItem::CanAddOption2(Slot("Sword"), 1));
    EXPECT_FALSE(csOptionItem::CanAddOption2(Slot("Sword"), 3));     // " 1" is not "1"
    EXPECT_FALSE(csOptionItem::CanAddOption2(Slot("Sword"), 9));     // no such row
    EXPECT_TRUE(csOptionItem::CanAddOption2(Slot("ArmorRing"), 1));  // Armor comes before Ring
    // Row 3 allows Ring but not Armor. For ArmorRing only the Armor column is read, so the Ring
    // cell cannot make up for it.
    EXPECT_FALSE(csOptionItem::CanAddOption2(Slot("ArmorRing"), 3));
    EXPECT_TRUE(csOptionItem::CanAddOption2(Slot("Band"), 3));
    // The refusals so far, the row out of bounds included, are ordinary answers and log no error;
    // only the unknown category below does.
    EXPECT_TRUE(logs.Messages("Logs", LogLevel::Error).empty());
    EXPECT_FALSE(csOptionItem::CanAddOption2(Slot("Hat"), 0));  // none of the ten words: a content error
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);
}

TEST_F(DataTablesTest, TheOptionRollNeverRepeatsATypeAndGivesUpAfterItsCandidates) {
    engine::Random random(11);
    for (int i = 0; i < 50; ++i) {
        const std::int32_t id = csOptionItem::AddOptionItem(Slot("Sword"), random);
        // Only rows 0 and 2 allow a weapon, which gives ids 1 and 3. Both are of type damage, so a
        // sword carrying either has no candidate left and the next roll returns 0.
        EXPECT_TRUE(id == 1 || id == 3) << id;
        // Carrying a damage option leaves nothing for a sword.
        EXPECT_EQ(csOptionItem::AddOptionItem(Slot("Sword", id), random), 0);
    }
    EXPECT_EQ(csOptionItem::AddOptionItem(Slot("Hat"), random), 0);
    csOptionItem::SetTable({});
    EXPECT_EQ(csOptionItem::AddOptionItem(Slot("Sword"), random), 0);
}

TEST_F(DataTablesTest, MagicIdsComeFromTheRarityRangesAndNoRarityGivesMinusOne) {
    csLanguageTrans& words = csLanguageTrans::Shared();  // the game's own rows
    struct Case {
        const char* key;
        std::int32_t min, max;  // max excluded
    };
    // Neighbouring ranges overlap by one id: 99 is accepted for RARE_ITEM (0 to 99) as well as for
    // MAGIC_ITEM (99 to 299), so an id alone does not always tell the rarity.
    const Case cases[] = {
        {"RARE_ITEM", 0, 100}, {"MAGIC_ITEM", 99, 300}, {"UNIQ_ITEM", 299, 500}, {"LEGEND_ITEM", 499, 530}};
    engine::Random random(3);
    for (const auto& c : cases) {
        const std::string word = words.GetTransLang(c.key);
        // An empty word would leave a name without a rarity, and the range checks below would then
        // fail for a misleading reason.
        ASSERT_FALSE(word.empty()) << c.key;
        for (int i = 0; i < 300; ++i) {
            const std::int32_t id = csMagicItem::AddMagicItem(word + " 검", random);
            EXPECT_GE(id, c.min) << c.key;
            EXPECT_LT(id, c.max) << c.key;
        }
    }
    // The first rarity word in table order decides, wherever it stands in the name.
    const std::string both = words.GetTransLang("LEGEND_ITEM") + " " + words.GetTransLang("RARE_ITEM");
    // LEGEND_ITEM stands first in the name, but its ids begin at 499, so staying under 100 shows
    // that RARE_ITEM was chosen.
    for (int i = 0; i < 50; ++i) EXPECT_LT(csMagicItem::AddMagicItem(both, random), 100);
    EXPECT_EQ(csMagicItem::AddMagicItem("평범한 검", random), -1);
    EXPECT_FALSE(words.NameContains("아무거나", "NO_SUCH_WORD"));  // a missing translation matches nothing
    // The same lookup is made twice because two misses of one key must still add up to a single
    // error.
    EXPECT_FALSE(words.NameContains("아무거나", "NO_SUCH_WORD"));
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);  // and is logged once
}

TEST_F(DataTablesTest, MagicRowsParseOrGiveNone) {
    CSVReader::Row row;
    MagicProperties columns;
    // Fields visits the columns by name, so the row gets a valid value for each without listing
    // them here. The second parameter is generic because the fields differ in type: mana is a
    // whole number, bloodsteal a fraction.
    columns.Fields([&](std::string_view column, auto&) { row[std::string(column)] = "1"; });
    row["bloodsteal"] = "0.25";
    CSVReader::Row broken = row;
    broken["mana"] = "1.5";  // not a whole number
    CSVReader::Row missing = row;
    missing.erase("ice_damage");
    // Rows that cannot be parsed keep their place: the bad ones stay at 1 and 2 and give nullopt,
    // the same answer as the positions 3 and -1 outside the table.
    csMagicItem::SetTable({row, broken, missing});
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Warn).size(), 1u);  // fewer than 530 rows
    const auto values = csMagicItem::GetData(0);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->mgc_mana, 1);
    EXPECT_FLOAT_EQ(values->mgc_bloodsteal, 0.25f);
    EXPECT_EQ(csMagicItem::GetData(1), std::nullopt);
    EXPECT_EQ(csMagicItem::GetData(2), std::nullopt);
    EXPECT_EQ(csMagicItem::GetData(3), std::nullopt);
    EXPECT_EQ(csMagicItem::GetData(-1), std::nullopt);
}

TEST_F(DataTablesTest, GradesReadTheirMaterialsPerStep) {
    CSVReader::Row row{{"name", "Sword"}};
    // Column prefixes count from 1 while GetReqMaterial counts its steps from 0. Step 1 therefore
    // reads the grad2_ columns: 2 of Ore2 and 20 of Gem.
    for (int n = 1; n <= 4; ++n) {
        const std::string p = "grad" + std::to_string(n) + "_";
        row[p + "mat1"] = "Ore" + std::to_string(n);
        row[p + "mat1_amount"] = std::to_string(n);
        row[p + "mat2"] = "Gem";
        row[p + "mat2_amount"] = std::to_string(10 * n);
    }
    csEquipGrade grade;
    grade.SetTable({row});
    for (int g = 0; g < 4; ++g) {
        const auto m = grade.GetReqMaterial("Sword", g);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->req_nextgrade_mat1, "Ore" + std::to_string(g + 1));
        EXPECT_EQ(m->req_nextgrade_mat2_amount, 10 * (g + 1));
    }
    // A known item at a step outside 0 to 3 gives an empty requirement, while an item without a
    // row gives nullopt, so callers can tell the two apart.
    EXPECT_EQ(grade.GetReqMaterial("Sword", 4), GradeReqMaterial{});
    EXPECT_EQ(grade.GetReqMaterial("Sword", -1), GradeReqMaterial{});
    EXPECT_EQ(grade.GetReqMaterial("Axe", 0), std::nullopt);
    // A bad amount spoils only its own step: the grad2_ cell makes step 1 unreadable and leaves
    // step 0 as it was.
    row["grad2_mat1_amount"] = "many";
    grade.SetTable({row});
    EXPECT_EQ(grade.GetReqMaterial("Sword", 1), std::nullopt);
    EXPECT_TRUE(grade.GetReqMaterial("Sword", 0));
}

}  // namespace
}  // namespace zarvo
