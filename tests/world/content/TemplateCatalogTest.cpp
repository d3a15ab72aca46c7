// Templates read from content files: kinds by "type", fields checked, sell prices mended,
// keys that collide failing the whole load, and lookups of missing keys.
#include "world/content/TemplateCatalog.hpp"

#include <gtest/gtest.h>

#include "engine/resources/Resources.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/LogCapture.hpp"
#include "world/Extensions.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/quests/ScriptableRecipe.hpp"
#include "world/skills/ScriptableSkill.hpp"
#include "world/skills/TargetAreaDamageSkill.hpp"

namespace zarvo {
namespace {

// Points the process-wide content root at a temporary folder, so each test sees only the files it
// writes. TearDown puts the old root back while the folder still exists, as members are destroyed
// after it.
class TemplateCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the root is replaced; otherwise the old root would be lost.
        saved = engine::Resources::ContentRoot();
        engine::Resources::SetContentRoot(content.Path().string());
    }
    void TearDown() override { engine::Resources::SetContentRoot(saved); }

    test::LogCapture logs;
    enginetest::TempFolder content;
    std::string saved;
};

TEST_F(TemplateCatalogTest, ReadsEveryKindWithItsFieldsAndMendsTheSellPrice) {
    content.Write("templates/items/sword.json", R"({"type": "EquipmentItem", "name": "검", "maxStack": 1,
        "buyPrice": 100, "sellPrice": 300, "owner": "Warrior", "category": "Weapon", "damageBonus": 15,
        "sprites": ["sword_0", "sword_1"]})");
    content.Write("templates/items/stone.json", R"({"type": "ScriptableItem", "name": "돌", "maxStack": 50})");
    const auto items = ScriptableItem::LoadFrom("templates/items");
    ASSERT_TRUE(items.Catalog().Ok());
    ASSERT_EQ(items.Size(), 2u);
    // Looks the item up by the hash of its name; the cast shows that "type" in the file chose the
    // class. The other item is found by its name below, so both ways are covered.
    const auto* sword = dynamic_cast<const EquipmentItem*>(items.Find(Extensions::GetStableHashCode("검")));
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->owner, Owner::Warrior);
    EXPECT_EQ(sword->damageBonus, 15);
    EXPECT_EQ(sword->sellPrice, 100);  // lowered to the buy price
    EXPECT_EQ(sword->sprites.size(), 2u);
    // Only the sword sells for more than it costs (300 against 100), so one warning is expected
    // and the stone adds none.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Warn).size(), 1u);
    EXPECT_EQ(items.Find("돌")->maxStack, 50);
}

TEST_F(TemplateCatalogTest, MalformedFilesAreLeftOutAndNamed) {
    // The one good file; each of the other five has a single fault: an unknown field, text where a
    // number belongs, an unknown type, a missing name, and text that is not JSON.
    content.Write("templates/skills/a.json", R"({"type": "TargetAreaDamageSkill", "name": "Quake",
        "castRange": {"base": 2, "bonus": 0.5}, "buffTime": 10})");
    content.Write("templates/skills/b.json", R"({"type": "TargetDamageSkill", "name": "Typo", "damgae": 3})");
    content.Write("templates/skills/c.json", R"({"type": "TargetDamageSkill", "name": "Bad", "maxLevel": "3"})");
    content.Write("templates/skills/d.json", R"({"type": "Fireworks", "name": "What"})");
    content.Write("templates/skills/e.json", R"({"type": "TargetDamageSkill"})");
    content.Write("templates/skills/f.json", "{not json");
    const auto skills = ScriptableSkill::LoadFrom("templates/skills");
    // A malformed file costs only its own template and is listed as a problem. The load as a whole
    // still counts as good, unlike one with colliding keys.
    EXPECT_TRUE(skills.Catalog().Ok());
    ASSERT_EQ(skills.Size(), 1u);
    const auto* quake = dynamic_cast<const TargetAreaDamageSkill*>(skills.Find("Quake"));
    ASSERT_NE(quake, nullptr);
    // Level 1 has the base value and each further level adds the bonus: 2 + 0.5 * (3 - 1) = 3.
    EXPECT_FLOAT_EQ(quake->castRange.Get(3), 3.0f);
    EXPECT_FALSE(quake->targets.canBuffSelf);  // off unless the template says so
    const auto& problems = skills.Catalog().Problems();
    ASSERT_EQ(problems.size(), 5u);
    // The problems come in the order of the file names, so the first belongs to b.json, the second
    // to c.json and the third to d.json.
    EXPECT_NE(problems[0].find("damgae"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("maxLevel"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("Fireworks"), std::string::npos) << problems[2];
}

TEST_F(TemplateCatalogTest, TwoNamesOfOneHashFailTheLoadNamingBoth) {
    // The rest of the test rests on these two names sharing a hash, so that is made sure of first.
    ASSERT_EQ(Extensions::GetStableHashCode("Aa"), Extensions::GetStableHashCode("BB"));
    content.Write("templates/items/1.json", R"({"type": "ScriptableItem", "name": "Aa"})");
    content.Write("templates/items/2.json", R"({"type": "ScriptableItem", "name": "BB"})");
    content.Write("templates/items/3.json", R"({"type": "ScriptableItem", "name": "Fine"})");
    const auto items = ScriptableItem::LoadFrom("templates/items");
    EXPECT_FALSE(items.Catalog().Ok());
    // Nothing is kept after a collision, not even "Fine", whose key is unique.
    EXPECT_EQ(items.Size(), 0u);
    const std::string& error = items.Catalog().Error();
    EXPECT_NE(error.find("'Aa'"), std::string::npos) << error;
    EXPECT_NE(error.find("'BB'"), std::string::npos) << error;
    // The message also carries the shared hash itself, beside both names.
    EXPECT_NE(error.find(std::to_string(Extensions::GetStableHashCode("Aa"))), std::string::npos) << error;

    // Recipes go by name: the same two names are no collision, a repeated name is.
    content.Write("templates/recipes/1.json", R"({"type": "ScriptableRecipe", "name": "Aa", "ingredients": ["x"]})");
    content.Write("templates/recipes/2.json", R"({"type": "ScriptableRecipe", "name": "BB"})");
    const auto recipes = ScriptableRecipe::LoadFrom("templates/recipes");
    ASSERT_TRUE(recipes.Catalog().Ok());
    // The ingredient list is always filled up to six places with empty names, so code that walks
    // it has to skip the empty ones.
    EXPECT_EQ(recipes.Find("Aa")->ingredients, (std::vector<std::string>{"x", "", "", "", "", ""}));
    // The folder now holds two recipes named "BB", so reading it again must fail although the load
    // before it passed.
    content.Write("templates/recipes/3.json", R"({"type": "ScriptableRecipe", "name": "BB"})");
    EXPECT_FALSE(ScriptableRecipe::LoadFrom("templates/recipes").Catalog().Ok());
}

TEST_F(TemplateCatalogTest, AMissingKeyGivesNoneAndIsLoggedOnce) {
    content.Write("templates/items/1.json", R"({"type": "ScriptableItem", "name": "Only"})");
    const auto items = ScriptableItem::LoadFrom("templates/items");
    // Require gives null for a missing key and logs an error, but only the first time for that
    // key. Three failing calls with two different keys therefore leave two errors, and the call
    // that finds its item adds none.
    EXPECT_EQ(items.Require(99, "Loot"), nullptr);
    EXPECT_EQ(items.Require(99, "Loot"), nullptr);
    EXPECT_EQ(items.Require("Nothing", "Shop"), nullptr);
    EXPECT_NE(items.Require("Only", "Shop"), nullptr);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 2u);
}

}  // namespace
}  // namespace zarvo
