// Monster behaviour: the attack cycle, aggro, the leash, death, loot and respawn; NPCs;
// ground drops and their pickup.
#include <gtest/gtest.h>

#include "engine/core/SceneReader.hpp"
#include "engine/physics2d/CircleCollider2D.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/world/creatures/CreatureFixture.hpp"
#include "world/creatures/AggroArea.hpp"
#include "world/creatures/FloatingText.hpp"
#include "world/creatures/Npc.hpp"
#include "world/drops/DropCoin.hpp"
#include "world/drops/DropItem.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo::test {
namespace {

// A content folder with the ground object templates and the translation rows that loot needs.
class MonsterTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        // The content root is shared by the process, so it is saved here and put back in TearDown.
        savedRoot = engine::Resources::ContentRoot();
        // The text ends inside an open component list. Each template adds its own drop component
        // and closes the list, so all ground objects share the same trigger box of 0.5 x 0.5.
        const std::string box = R"("components": [{"type": "Rigidbody2D"},
            {"type": "BoxCollider2D", "fields": {"isTrigger": true, "size": [0.5, 0.5]}}, )";
        content.Write("templates/objects/TestCoin.json",
                      R"({"name": "TestCoin", )" + box + R"({"type": "DropCoin"}]})");
        for (const char* name : {"TestHealing", "TestMana", "TestStone", "TestMaterial", "TestEquipment"})
            content.Write(std::string("templates/objects/") + name + ".json",
                          std::string(R"({"name": ")") + name + "\", " + box + R"({"type": "DropItem"}]})");
        content.Write("templates/objects/TestPopup.json",
                      R"({"name": "TestPopup", "components": [{"type": "FloatingText"}]})");
        // The names of two items added below contain these Korean words. They are the ones
        // expected to fall as TestMana and TestStone.
        content.Write("csv/korean_con.csv", "id,korean\nMANA_POTION,마나 물약\nKANGHWA,강화석\n");
        engine::Resources::SetContentRoot(content.Path().string());
        engine::GameObject& config = engine::GameObject::Create("Config");
        config.AddComponent<csLanguageTrans>();
        config.AddComponent<GameConfig>().dropItems = {"TestStone", "TestMaterial", "TestEquipment"};
        AddItem<PotionItem>("마나 물약 S");
        AddItem<PotionItem>("Red Potion");
        AddItem<ScriptableItem>("강화석");
        AddItem<ScriptableItem>("Wolf Fur");
        AddItem<EquipmentItem>("Iron Sword");
    }
    void TearDown() override {
        engine::Resources::SetContentRoot(savedRoot);
        CreatureTest::TearDown();
    }

    // Names the ground objects for coins and both kinds of potion. The objects for other items
    // come from the GameConfig made in SetUp.
    Monster& LootMonster() {
        Monster& m = MakeMonster();
        m.templateDropCoin = "TestCoin";
        m.templateHealingPotion = "TestHealing";
        m.templateManaPotion = "TestMana";
        return m;
    }
    // Recovery is off so that health changes only through hits and the test itself. Health is not
    // set here; tests that need it full set it after the first frame.
    StandInPlayer& Player(float x, float y, bool body = false) {
        StandInPlayer& p = Make<StandInPlayer>("Hero", x, y, body);
        p.Owner().SetTag("Player");
        p._healthMax = {100, 0};
        p.healthRecovery = false;
        return p;
    }
    // Asking for a base type such as GroundDrop also finds the derived drops. Tests count on
    // creation order, for example when they take the last label as the newest.
    template <class T>
    std::vector<T*> Found() {
        return engine::SceneManager::FindObjectsOfType<T>();
    }

    enginetest::TempFolder content;
    std::string savedRoot;
};

TEST_F(MonsterTest, AttackCycleGoesThroughCastingAndHits) {
    Monster& m = MakeMonster();
    // The range of the bite is 1. The centre is 1.2 away, but the nearest point of the player's
    // bounds is 0.7 away, so the monster can attack without moving.
    StandInPlayer& p = Player(1.2f, 0);
    Frames(1);
    p.setHealth(100);
    m.OnAggro(&p);
    std::vector<std::string> states;
    // Eight frames are 2 s, enough for one cast of 1 s and the beginning of the next. Looking
    // after each frame and noting only changes gives the order of states without fixing their
    // length.
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        if (states.empty() || states.back() != m.state()) states.push_back(m.state());
    }
    EXPECT_EQ(states, (std::vector<std::string>{"IDLE", "CASTING", "IDLE", "CASTING"}));
    EXPECT_LT(p.health(), 100);
    ASSERT_FALSE(network.Sounds().empty());
    EXPECT_EQ(network.Sounds().front(), "monster_hit");
    EXPECT_EQ(m.lastSkill, 0);
}

TEST_F(MonsterTest, MonsterWithoutSkillsLogsAndNeverCasts) {
    Monster& m = MakeMonster();
    // Cleared before the first frame, so the monster starts without learning a skill.
    m.skillTemplates.clear();
    StandInPlayer& p = Player(0.5f, 0);
    Frames(1);
    p.setHealth(100);
    m.OnAggro(&p);
    Frames(3);
    EXPECT_TRUE(Logged("Slime has no skills to attack with."));
    EXPECT_EQ(m.state(), "IDLE");
}

TEST_F(MonsterTest, TargetsOnlyPlayersAndPets) {
    Monster& m = MakeMonster();
    Npc& npc = Make<Npc>("Elder", 0.5f, 0);
    Monster& other = MakeMonster("Wolf", 0.5f, 0);
    Frames(1);
    // An NPC, another monster and the monster itself are offered in turn, and none of them may
    // become the target.
    m.OnAggro(&npc);
    m.OnAggro(&other);
    m.OnAggro(&m);
    EXPECT_EQ(m.target(), nullptr);
    npc.OnAggro(&m);
    Frames(2);
    EXPECT_EQ(npc.state(), "IDLE");
    EXPECT_EQ(npc.target(), nullptr);
}

TEST_F(MonsterTest, AggroAreaReportsWhoComesNear) {
    Monster& m = MakeMonster();
    // The area is a child of the monster, and whoever enters its trigger circle is passed on to
    // that parent.
    engine::GameObject& area = engine::GameObject::Create("AggroArea", &m.Owner());
    area.AddComponent<engine::CircleCollider2D>().radius = 3;
    area.GetComponent<engine::CircleCollider2D>()->isTrigger = true;
    area.AddComponent<AggroArea>();
    // The player needs a body here, because the area notices it through physics and not by
    // distance.
    StandInPlayer& p = Player(10, 0, true);
    Frames(1);
    p.setHealth(100);
    Frames(2);
    EXPECT_EQ(m.target(), nullptr);
    // Moves the player inside the radius of 3; the physics step of the next frame reports it.
    p.Owner().SetPosition({2, 0, 0});
    Frames(1);
    EXPECT_EQ(m.target(), &p);
}

TEST_F(MonsterTest, LeashSendsItHome) {
    Monster& m = MakeMonster();
    StandInPlayer& p = Player(5.6f, 0);  // the nearest point of its bounds is 5.1 from home
    Frames(1);
    p.setHealth(100);
    m.OnAggro(&p);
    Frames(1);
    EXPECT_EQ(m.target(), nullptr);
    // Random strolls are off in MakeMonster, so MOVING can only be the way home.
    EXPECT_EQ(m.state(), "MOVING");
}

TEST_F(MonsterTest, DeathHideRespawn) {
    Monster& m = LootMonster();
    m.lootGoldMax = 0;  // no loot
    Frames(1);
    m.setMana(40);
    m.setGold(0);
    // Moved after the first frame, so the place it returns to is still the origin where it was
    // created.
    m.Owner().SetPosition({3, 3, 0});
    m.setHealth(0);
    Frames(1);
    EXPECT_EQ(m.state(), "DEAD");
    EXPECT_EQ(network.Sounds(), (std::vector<std::string>{"monster_dead"}));
    Frames(119);  // 29.75 s after the death
    EXPECT_FALSE(m.IsHidden());
    // The body is hidden 30 s after the death, 120 frames, and the monster comes back 10 s later,
    // another 40 frames.
    Frames(1);
    EXPECT_TRUE(m.IsHidden());
    Frames(39);
    EXPECT_EQ(m.state(), "DEAD");
    Frames(1);  // 40 s
    EXPECT_EQ(m.state(), "IDLE");
    EXPECT_FALSE(m.IsHidden());
    EXPECT_EQ(m.health(), m.healthMax());
    EXPECT_EQ(m.Position2D(), (engine::Vector2{0, 0}));
    EXPECT_GE(m.mana(), 40);  // kept (and regenerating), not refilled
}

TEST_F(MonsterTest, WithoutRespawnItIsDestroyed) {
    Monster& m = MakeMonster();
    m.respawn = false;
    m.lootGoldMax = 0;
    Frames(1);
    m.setHealth(0);
    // One frame for the death and 120 for the 30 s until the body goes. The removal runs through
    // the network's Unspawn, which records the name and destroys the object.
    Frames(121);
    EXPECT_EQ(network.unspawned, (std::vector<std::string>{"Slime"}));
    EXPECT_TRUE(Found<Monster>().empty());
}

TEST_F(MonsterTest, GoldFallsAsOneCoinOrStaysOnTheBody) {
    Monster& m = LootMonster();
    m.lootGoldMin = 7;
    m.lootGoldMax = 3;  // bounds crossed: the gold is lootGoldMin
    m.goldDropChance = 1;
    Frames(1);
    m.setHealth(0);
    Frames(2);
    auto coins = Found<DropCoin>();
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]->gold(), 7);
    EXPECT_EQ(m.gold(), 0);  // the gold left the body
    EXPECT_TRUE(Logged("gold =7"));
    // The coin's sound comes first, so the loot is dropped before the death sound is sent.
    EXPECT_EQ(network.Sounds(), (std::vector<std::string>{"DropCoin", "monster_dead"}));

    Monster& poor = LootMonster();
    poor.lootGoldMax = 0;  // gold 0 makes no coin
    poor.goldDropChance = 1;
    Frames(1);
    poor.setHealth(0);
    Frames(1);
    // The one coin is still that of the first monster.
    EXPECT_EQ(Found<DropCoin>().size(), 1u);

    Monster& stingy = LootMonster();
    stingy.lootGoldMin = 7;
    // The upper bound is exclusive, so 7 to 8 always gives 7.
    stingy.lootGoldMax = 8;
    stingy.goldDropChance = -1;  // the roll never succeeds
    Frames(1);
    stingy.setHealth(0);
    Frames(1);
    EXPECT_EQ(Found<DropCoin>().size(), 1u);
    EXPECT_EQ(stingy.gold(), 7);  // lootable from the body
    EXPECT_TRUE(stingy.HasLoot());
}

TEST_F(MonsterTest, ItemsFallOnceWithTheirGroundObjects) {
    Monster& m = LootMonster();
    m.lootGoldMax = 0;
    // A chance of 1 always drops and 0 never does. Of the seven entries the last fails its roll
    // and Ghost Item has no template, which leaves five. The missing item is logged and does not
    // stop the entries after it.
    m.dropChances = {{"마나 물약 S", 1}, {"Red Potion", 1}, {"강화석", 1},  {"Wolf Fur", 1},
                     {"Iron Sword", 1},  {"Ghost Item", 1}, {"Wolf Fur", 0}};
    Frames(1);
    m.setHealth(0);
    Frames(1);
    std::vector<std::pair<std::string, std::string>> drops;  // ground object, item name
    for (DropItem* d : Found<DropItem>()) drops.emplace_back(d->Name(), d->item_name());
    // The order is that of dropChances. The mana potion and the healing potion have ground objects
    // of their own; stone, material and equipment use the three in GameConfig.
    EXPECT_EQ(drops, (std::vector<std::pair<std::string, std::string>>{{"TestMana", "마나 물약 S"},
                                                                       {"TestHealing", "Red Potion"},
                                                                       {"TestStone", "강화석"},
                                                                       {"TestMaterial", "Wolf Fur"},
                                                                       {"TestEquipment", "Iron Sword"}}));
    EXPECT_TRUE(Logged("loots count =5"));
    EXPECT_EQ(LoggedCount("'Ghost Item' is missing"), 1);
    for (const ItemSlot& slot : m.inventory()) EXPECT_EQ(slot.amount, 0);  // each unit lies on the ground only
    EXPECT_FALSE(m.HasLoot());
    EXPECT_EQ(network.Sounds(), (std::vector<std::string>{"potion", "potion", "matterial_drop", "matterial_drop",
                                                          "matterial_drop", "monster_dead"}));
    // Each ground object is announced to the network once.
    EXPECT_EQ(network.spawned.size(), 5u);
}

TEST_F(MonsterTest, MissingCoinTemplateIsSkippedAndTheGoldStays) {
    Monster& m = LootMonster();
    m.templateDropCoin = "NoSuchCoin";
    // The range 4 to 5 makes the gold exactly 4. Since the coin cannot be made, that amount must
    // remain on the body and not be lost.
    m.lootGoldMin = 4;
    m.lootGoldMax = 5;
    m.goldDropChance = 1;
    Frames(1);
    m.setHealth(0);
    Frames(1);
    EXPECT_TRUE(Found<DropCoin>().empty());
    EXPECT_EQ(m.gold(), 4);
    EXPECT_TRUE(Logged("NoSuchCoin"));
}

TEST_F(MonsterTest, NameAndDamageNumbersShowOverTheBody) {
    network.client = true;
    engine::GameObject& o = engine::GameObject::Create("Slime");
    o.SetPosition({2, 3, 0});
    // Built by hand instead of with MakeMonster, so that the overlay child exists before the
    // monster is added. The first frame then fills in the name.
    auto& name = engine::GameObject::Create("NameOverlay", &o).AddComponent<FloatingText>();
    o.AddComponent<DirectAgent>();
    Monster& m = o.AddComponent<Monster>();
    Frames(1);
    EXPECT_EQ(name.text, "Slime");
    m.damagePopupTemplate = "TestPopup";
    const std::pair<DamageType, const char*> cases[] = {
        {DamageType::Normal, "7"}, {DamageType::Crit, "7 CRITICAL"}, {DamageType::Block, "block"}};
    // No frame runs inside the loop, so each label is still where it was created. The body reaches
    // from 2.5 to 3.5 in height, which gives the expected 3.5.
    for (const auto& [type, text] : cases) {
        m.RpcOnDamageReceived(7, type, SkillType::Normal);
        FloatingText* label = Found<FloatingText>().back();
        EXPECT_EQ(label->text, text);
        EXPECT_EQ(label->Owner().Position(), (engine::Vector3{2, 3.5f, 0}));  // bounds centre x, top y
    }
    network.client = false;
    m.ShowDamagePopup(7, DamageType::Normal);     // a server shows nothing
    EXPECT_EQ(Found<FloatingText>().size(), 4u);  // the name and three numbers
}

class GroundDropTest : public MonsterTest {
protected:
    // Makes a ground object from its template file, as loot does, and returns its drop component.
    // If that fails, the reader's error text is shown with the check.
    template <class T>
    T& Drop(const std::string& templateName, engine::Vector2 at) {
        std::string error;
        engine::GameObject* o = engine::SceneReader::Instantiate(templateName, {at.x, at.y, 0}, error);
        EXPECT_NE(o, nullptr) << error;
        return *o->GetComponent<T>();
    }
};

TEST_F(GroundDropTest, PickableAfterTwoSecondsByWhoAlreadyStandsOnIt) {
    StandInPlayer& p = Player(0, 0, true);
    DropCoin& coin = Drop<DropCoin>("TestCoin", {0, 0});
    coin.setGold(25);
    Frames(1);
    p.setHealth(100);
    // Seven frames make 1.75 s and the two after them 2.25 s. The player stands on the coin all
    // the time, so pickup must not depend on someone walking in after the drop is switched on.
    Frames(6);  // 1.75 s after the start
    EXPECT_EQ(p.credited, 0);
    Frames(2);  // switched on at 2 s, reported at the next physics step
    EXPECT_EQ(p.credited, 25);
    EXPECT_TRUE(Found<DropCoin>().empty());
}

TEST_F(GroundDropTest, UntakenDropsStayUntilSixtySeconds) {
    StandInPlayer& p = Player(0, 0, true);
    p.accepts = false;  // a full inventory, or a state that may take nothing
    Drop<DropCoin>("TestCoin", {0, 0});
    Drop<DropItem>("TestMaterial", {0, 0});
    Frames(1);
    p.setHealth(100);
    Frames(230);  // 57.75 s
    EXPECT_EQ(Found<GroundDrop>().size(), 2u);
    // Ten more frames bring the total to 241, or 60.25 s, just past the limit. Until then a
    // refused pickup must leave the drop where it is.
    Frames(10);
    EXPECT_TRUE(Found<GroundDrop>().empty());
}

TEST_F(GroundDropTest, DeadPlayersAndOthersTakeNothing) {
    StandInPlayer& p = Player(0, 0, true);
    Monster& m = MakeMonster("Slime", 0, 0);
    // With a collider the monster touches the coin too, so the test also covers contact by a
    // creature that is not a player.
    m.Owner().AddComponent<engine::BoxCollider2D>();
    DropCoin& coin = Drop<DropCoin>("TestCoin", {0, 0});
    Frames(1);
    p.setHealth(0);
    // Thirteen frames are 3.25 s, well past the 2 s after which a drop can be picked up.
    Frames(12);
    EXPECT_EQ(p.credited, 0);
    EXPECT_EQ(Found<DropCoin>().size(), 1u);
    // Calls the pickup without physics. The player would accept the gold, so the refusal has to
    // come from its health of 0.
    coin.PickUp(p.Owner());
    EXPECT_EQ(p.credited, 0);
}

TEST_F(GroundDropTest, Bounce) {
    DropCoin& coin = Drop<DropCoin>("TestCoin", {0, 0});
    DropItem& item = Drop<DropItem>("TestMaterial", {0, 0});
    // alpha sets how fast the bounce runs: the coin keeps its default, which acts as 2, and the
    // item uses 3. At 0.25 s the coin is at 2 x sin(pi / 2) = 2, while the item is already falling
    // at about 1.41.
    item.alpha = 3;
    const float pi = 3.14159265f;
    // The value 0.5 tests the edge, where the offset is already 0. At 0.4 the item's sine is
    // negative, so its offset is about -1.18, below the starting height.
    for (float dt : {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.7f}) {
        EXPECT_NEAR(coin.BounceOffset(dt), dt < 0.5f ? 2 * std::sin(dt * 2 * pi) : 0, 1e-5) << dt;
        EXPECT_NEAR(item.BounceOffset(dt), dt < 0.5f ? 2 * std::sin(dt * 3 * pi) : 0, 1e-5) << dt;
    }
    Frames(1);  // 0.25 s after creation the coin is at its top
    EXPECT_NEAR(coin.Owner().Position().y, 2.0f, 1e-4);
}

}  // namespace
}  // namespace zarvo::test
