// The sample world's content: it passes the start-up check, and holds what the world looks
// up by kind, word and name (basic attacks per class, items of every kind and category, a
// quest chain, a recipe of real items, translations of every kind word).
#include "world/content/WorldContent.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/resources/Resources.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/LogCapture.hpp"

#include "world/items/EquipmentItem.hpp"
#include "world/items/MonsterScrollItem.hpp"
#include "world/items/PetItem.hpp"
#include "world/items/PotionItem.hpp"
#include "world/items/TransfortScrollItem.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/quests/ScriptableRecipe.hpp"
#include "world/skills/AreaBuffSkill.hpp"
#include "world/skills/HealSkill.hpp"
#include "world/skills/TargetDamageSkill.hpp"
#include "world/skills/TargetProjectileSkill.hpp"
#include "world/tables/csEquipGrade.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "zones/RegisterZonesComponents.hpp"

namespace zarvo {
namespace {

// The object templates are read through the component types a server registers (their
// sprites included).
void RegisterOnce() {
    // A local static is initialised on the first call only, so the component types are registered
    // once however many tests call this.
    static const bool registered = [] {
        RegisterServerComponents();
        RegisterPresentationComponents();
        return true;
    }();
    (void)registered;
}

// Reads the sample world's templates and tables anew for each test. The dictionaries and tables
// are process-wide, and other tests here fill them from temporary folders.
class WorldContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOnce();
        // Earlier tests may have installed their own templates and tables.
        ScriptableItem::SetDict(ScriptableItem::LoadFrom(ScriptableItem::Folder));
        ScriptableSkill::SetDict(ScriptableSkill::LoadFrom(ScriptableSkill::Folder));
        ScriptableQuest::SetDict(ScriptableQuest::LoadFrom(ScriptableQuest::Folder));
        ScriptableRecipe::SetDict(ScriptableRecipe::LoadFrom(ScriptableRecipe::Folder));
        // These two tables are installed explicitly, like the dictionaries, since they too can be
        // replaced for the whole process.
        csOptionItem::SetTable(CSVReader::Read(csOptionItem::Resource));
        csMagicItem::SetTable(CSVReader::Read(csMagicItem::Resource));
    }
};

TEST_F(WorldContentTest, PassesTheStartUpCheck) {
    std::string error;
    EXPECT_TRUE(WorldContent::CheckAtStartup(error)) << error;
    // Compares the file itself with the row count the code expects, so adding or removing a row
    // means changing ExpectedRows as well.
    EXPECT_EQ(CSVReader::Read(csMagicItem::Resource).size(), csMagicItem::ExpectedRows);
}

TEST_F(WorldContentTest, EveryKindWordHasATranslationAndNamesItsItems) {
    // Items are recognised by translated words in their names, so an empty translation would leave
    // a kind that no item can be matched to.
    csLanguageTrans& words = csLanguageTrans::Shared();
    for (const char* key : {"KANGHWA", "TELEPORT_SCROLL", "HEALING_POTION", "MANA_POTION", "RARE_ITEM", "MAGIC_ITEM",
                            "UNIQ_ITEM", "LEGEND_ITEM", "VILLIGE", "ARENA"})
        EXPECT_FALSE(words.GetTransLang(key).empty()) << key;
    // The translated word is itself the full name of an item here, so it can be looked up
    // directly. The two checks after it show that the item matches its own kind and not another.
    const auto* stone = ScriptableItem::dict().Find(words.GetTransLang("KANGHWA"));
    ASSERT_NE(stone, nullptr);
    EXPECT_TRUE(stone->NameHasWord(ScriptableItem::EnhancementStoneWord));
    EXPECT_FALSE(stone->NameHasWord(ScriptableItem::ManaPotionWord));
    // A set, so a key counts once however many items carry its word. The loops use the eight keys
    // that describe items; the two place names checked above are not among them, hence the 8
    // below.
    std::set<std::string> found;
    for (const ScriptableItem* item : ScriptableItem::dict().All())
        for (const char* key : {"KANGHWA", "TELEPORT_SCROLL", "HEALING_POTION", "MANA_POTION", "RARE_ITEM",
                                "MAGIC_ITEM", "UNIQ_ITEM", "LEGEND_ITEM"})
            if (words.NameContains(item->name, key)) found.insert(key);
    EXPECT_EQ(found.size(), 8u);
}

TEST_F(WorldContentTest, ItemsOfEveryKindAndEquipmentCategory) {
    std::set<std::string> categories;
    std::set<Owner> owners;
    int potions = 0, pets = 0, scrolls = 0, monsterScrolls = 0, plain = 0;
    for (const ScriptableItem* item : ScriptableItem::dict().All()) {
        // Loading lowers a sell price that exceeds the buy price, so no item may be left that can
        // be sold at a profit.
        EXPECT_LE(item->sellPrice, item->buyPrice) << item->name;
        // Each item is counted in the first branch that fits, and only what matches none of the
        // special kinds counts as plain.
        if (const auto* e = dynamic_cast<const EquipmentItem*>(item)) {
            // A category matches when it contains one of the known words. The search stops at the
            // first match, so one item covers one category, and equipment without a known word
            // adds nothing.
            for (std::string_view word : csOptionItem::Categories)
                if (e->category.find(word) != std::string::npos) {
                    categories.insert(std::string(word));
                    break;
                }
            owners.insert(e->owner);
        } else if (dynamic_cast<const PotionItem*>(item)) {
            ++potions;
        } else if (dynamic_cast<const PetItem*>(item)) {
            ++pets;
        } else if (const auto* m = dynamic_cast<const MonsterScrollItem*>(item)) {
            ++monsterScrolls;
            // A monster scroll without spawns would do nothing when used, so its list must have an
            // entry.
            EXPECT_FALSE(m->spawns.empty());
        } else if (dynamic_cast<const TransfortScrollItem*>(item)) {
            ++scrolls;
        } else {
            ++plain;
        }
    }
    // Every category word must be covered by at least one piece of equipment; the set cannot hold
    // more than the words themselves.
    EXPECT_EQ(categories.size(), csOptionItem::Categories.size());
    // The equipment as a whole must name four different owners.
    EXPECT_EQ(owners.size(), 4u);
    EXPECT_GE(potions, 2);
    EXPECT_GE(pets, 1);
    EXPECT_GE(scrolls, 1);
    EXPECT_GE(monsterScrolls, 1);
    EXPECT_GE(plain, 1);
}

TEST_F(WorldContentTest, SkillsQuestsRecipesAndGradesNameRealTemplates) {
    int basics = 0, projectiles = 0, buffs = 0, heals = 0;
    for (const ScriptableSkill* skill : ScriptableSkill::dict().All()) {
        // An empty name means that the skill has no predecessor. A name that is given must lead to
        // a real skill, or the skill would depend on one that does not exist.
        if (!skill->predecessor.empty()) {
            EXPECT_NE(skill->Predecessor(), nullptr) << skill->name;
        }
        // Counts only skills that are all three: direct damage, a basic attack and known from the
        // start.
        if (dynamic_cast<const TargetDamageSkill*>(skill) && skill->IsBasicAttack() && skill->learnDefault) ++basics;
        if (const auto* p = dynamic_cast<const TargetProjectileSkill*>(skill); p && !p->projectile.empty())
            ++projectiles;
        // The cast also accepts classes derived from BuffSkill. The checks in this loop are
        // independent of each other, so one skill may raise more than one count.
        if (dynamic_cast<const BuffSkill*>(skill)) ++buffs;
        if (dynamic_cast<const HealSkill*>(skill)) ++heals;
    }
    EXPECT_GE(basics, 3);  // one per player class
    EXPECT_GE(projectiles, 1);
    EXPECT_GE(buffs, 3);
    EXPECT_GE(heals, 1);

    bool chained = false;
    for (const ScriptableQuest* quest : ScriptableQuest::dict().All()) {
        // As with skills, an empty item name means none, and only a given name has to resolve. The
        // reward below follows the same rule.
        if (!quest->gatherItem.empty()) {
            EXPECT_NE(quest->GatherItem(), nullptr) << quest->name;
        }
        if (!quest->rewardItem.empty()) {
            EXPECT_NE(quest->RewardItem(), nullptr) << quest->name;
        }
        // Looks for a quest that gathers an item and whose predecessor names a kill target. Once
        // such a pair is found the flag stays true, whatever the later quests hold.
        if (const ScriptableQuest* before = quest->Predecessor())
            chained = chained || (!before->killTarget.empty() && !quest->gatherItem.empty());
    }
    EXPECT_TRUE(chained);  // a kill quest, then a gather quest

    // Without at least one recipe the loop below would check nothing and still pass.
    ASSERT_GE(ScriptableRecipe::dict().Size(), 1u);
    for (const ScriptableRecipe* recipe : ScriptableRecipe::dict().All()) {
        EXPECT_NE(recipe->Result(), nullptr) << recipe->name;
        // Unused places in the list are empty names and are skipped; each name that is there must
        // be a real item.
        for (const auto& ingredient : recipe->ingredients)
            if (!ingredient.empty()) {
                EXPECT_NE(ScriptableItem::dict().Find(ingredient), nullptr) << ingredient;
            }
    }

    csEquipGrade grade;
    // Walks the raw rows for the names and asks the table class for the materials, so both the
    // file and its lookup are covered.
    for (const auto& row : CSVReader::Read(csEquipGrade::Resource)) {
        EXPECT_NE(ScriptableItem::dict().Find(row.at("name")), nullptr) << row.at("name");
        for (int g = 0; g < csEquipGrade::GradeCount; ++g) {
            const auto m = grade.GetReqMaterial(row.at("name"), g);
            // Each listed item needs materials for every grade from 0 to GradeCount - 1. The
            // ASSERT stops the test before an empty result is dereferenced.
            ASSERT_TRUE(m) << row.at("name");
            EXPECT_NE(ScriptableItem::dict().Find(m->req_nextgrade_mat1), nullptr);
            EXPECT_NE(ScriptableItem::dict().Find(m->req_nextgrade_mat2), nullptr);
        }
    }
}

// Gives the start-up check a small world with several faults at once and expects one message that
// names them all, which shows that the check does not stop at the first fault.
TEST(WorldContentCheck, NamesEveryTableAndTemplateFault) {
    test::LogCapture logs;
    enginetest::TempFolder content;
    const std::string saved = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(content.Path().string());
    // This table and the grade table exist with a header only, while the option and magic item
    // tables are left out. The two items share a hash, and the quest has a field its type does not
    // know.
    content.Write("csv/korean_con.csv", "id,korean\n");
    content.Write("csv/grade.csv", "name\n");
    content.Write("templates/items/a.json", R"({"type": "ScriptableItem", "name": "Aa"})");
    content.Write("templates/items/b.json", R"({"type": "ScriptableItem", "name": "BB"})");
    content.Write("templates/quests/q.json", R"({"type": "ScriptableQuest", "name": "Q", "reward": 5})");

    // The dictionaries are read after the root was switched, because the check reports on what
    // they now hold, including the errors their loading met.
    ScriptableItem::SetDict(ScriptableItem::LoadFrom(ScriptableItem::Folder));
    ScriptableSkill::SetDict(ScriptableSkill::LoadFrom(ScriptableSkill::Folder));
    ScriptableQuest::SetDict(ScriptableQuest::LoadFrom(ScriptableQuest::Folder));
    ScriptableRecipe::SetDict(ScriptableRecipe::LoadFrom(ScriptableRecipe::Folder));
    std::string error;
    // EXPECT and not ASSERT, so that the last line still puts the content root back when a check
    // fails.
    EXPECT_FALSE(WorldContent::CheckAtStartup(error));
    for (const char* part : {"csv/Item_Option", "csv/magicwepon", "'Aa'", "'BB'", "reward"})
        EXPECT_NE(error.find(part), std::string::npos) << part << " in " << error;
    // A table that can be read must not be named as missing, even if it has no rows.
    EXPECT_EQ(error.find("csv/grade"), std::string::npos) << error;
    engine::Resources::SetContentRoot(saved);
}

TEST(WorldContentCheck, APetItemMustSummonAPet) {
    // The object templates below use the Monster and Pet component types, which have to be
    // registered before they can be read.
    RegisterOnce();
    test::LogCapture logs;
    enginetest::TempFolder content;
    const std::string saved = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(content.Path().string());
    // Three cases: "Beast" exists but has no Pet component, "Pup" has one, and "Nothing" has no
    // template at all. The first and the last must be reported with the same wording.
    content.Write("templates/items/a.json", R"({"type": "PetItem", "name": "Stone", "petTemplate": "Beast"})");
    content.Write("templates/items/b.json", R"({"type": "PetItem", "name": "Egg", "petTemplate": "Pup"})");
    content.Write("templates/items/c.json", R"({"type": "PetItem", "name": "Horn", "petTemplate": "Nothing"})");
    content.Write("templates/objects/Beast.json", R"({"name": "Beast", "components": [{"type": "Monster"}]})");
    content.Write("templates/objects/Pup.json", R"({"name": "Pup", "components": [{"type": "Pet"}]})");
    ScriptableItem::SetDict(ScriptableItem::LoadFrom(ScriptableItem::Folder));
    std::string error;
    // This folder has no tables either, so a failed check alone proves little here; the messages
    // searched for below carry the test.
    EXPECT_FALSE(WorldContent::CheckAtStartup(error));
    EXPECT_NE(error.find("Pet item 'Stone' names 'Beast', which is no pet template"), std::string::npos) << error;
    EXPECT_NE(error.find("Pet item 'Horn' names 'Nothing', which is no pet template"), std::string::npos) << error;
    // The valid item must not appear in the message, so the check tells pet templates from others
    // and does not reject every pet item.
    EXPECT_EQ(error.find("'Egg'"), std::string::npos) << error;
    engine::Resources::SetContentRoot(saved);
    // Comes after the root is restored, so the items are read from the real content again and
    // later tests do not find these three.
    ScriptableItem::SetDict(ScriptableItem::LoadFrom(ScriptableItem::Folder));
}

}  // namespace
}  // namespace zarvo
