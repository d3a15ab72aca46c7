// The player object's life: the defaults of a new object, the registry of present players
// on the map server (a second object of one character is refused) and on a client (the
// later object holds the name, and only its own destruction removes it), and the coin
// orders polled for a present player.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/RegisterClientComponents.hpp"
#include "engine/RegisterComponentTypes.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/resources/Resources.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "replication/RegisterReplicationComponents.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/support/ClientWorldStandIns.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo::test {
namespace {

// The tests follow a player object from its constructed defaults through its start and its entry
// in the online registry to its destruction. Two fixtures show opposite rules for a repeated name:
// on a client the later object takes it over, on the map server the earlier one keeps it. Frames
// are run after a creation or destruction before the registry is read. The order test moves the
// clock against rows held in memory, and the last test inspects each class template without
// starting it.
TEST(PlayerDefaultsTest, ANewObjectHasTheDocumentedDefaults) {
    Player p;
    std::vector<std::string> got;
    for (const EquipmentInfo& info : p.equipmentInfo) got.push_back(info.requiredCategory);
    EXPECT_EQ(got, (std::vector<std::string>{"Weapon", "Helmat", "Armor", "Pants", "Glove", "Boots", "Ringright",
                                             "Ringleft", "Earring", "Belt", "Necklace"}));
    std::vector<int> keys;
    // The codes are checked in bar order: they rise from 49 to 57, and the tenth entry goes back
    // to 48.
    for (const SkillbarEntry& entry : p.skillbar) {
        keys.push_back(static_cast<int>(entry.hotKey));
        EXPECT_EQ(entry.reference, "");
    }
    EXPECT_EQ(keys, (std::vector<int>{49, 50, 51, 52, 53, 54, 55, 56, 57, 48}));
    EXPECT_EQ(p.inventorySize, 30);
    EXPECT_EQ(p.questLimit, 10);
    EXPECT_EQ(p.interactionRange, 1.0f);
    EXPECT_EQ(p.nextSkill, -1);
    EXPECT_EQ(p.deathExperienceLossPercent, 0.01f);
    EXPECT_EQ(p.couponWaitSeconds, 3.0f);
    EXPECT_EQ(p.guildInviteWaitSeconds, 3.0f);
    EXPECT_EQ(p.partyInviteWaitSeconds, 3.0f);
    // The expected value comes from the same type built with 10 and 10, so this pins the default
    // numbers and not the formula behind them.
    EXPECT_EQ(p.experienceMax(), LevelBasedLong({10, 10}).Get(1));
    EXPECT_EQ(p.Kind(), EntityKind::Player);
}

// Players are made straight from engine objects here, with no map server and no spawning, so the
// registry is seen under client rules alone.
class PlayerRegistryOnAClientTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WorldNetwork::Install(&network);
    }
    // The engine is torn down first, so objects that end with it still find the client network
    // installed.
    void TearDown() override {
        EngineTest::TearDown();
        WorldNetwork::Install(nullptr);
    }
    Player& Make(const std::string& name) { return engine::GameObject::Create(name).AddComponent<Player>(); }
    bool Said(std::string_view part) const {
        for (const auto& entry : logs.Entries())
            if (entry.message.find(part) != std::string::npos) return true;
        return false;
    }
    ClientWorldNetwork network;  // no server runs here
    LogCapture logs;
};

TEST_F(PlayerRegistryOnAClientTest, TheLaterObjectHoldsTheNameAndOnlyItsOwnEndRemovesIt) {
    Player& first = Make("Alice");
    // The class name has to be set before the first frame, because the start writes it to the log.
    first.setClassName("Archer");
    Frames(1);
    EXPECT_TRUE(Said("class name=Archer")) << "the client start";
    Player& second = Make("Alice");
    Frames(1);
    EXPECT_EQ(Player::FindOnline("Alice"), &second);

    // Removing by name alone would drop the second object's entry here, since both objects are
    // called Alice.
    engine::Destroy(first.Owner());
    Frames(1);
    EXPECT_EQ(Player::FindOnline("Alice"), &second) << "the older copy's end keeps the live one";
    engine::Destroy(second.Owner());
    Frames(1);
    EXPECT_EQ(Player::FindOnline("Alice"), nullptr);
    EXPECT_TRUE(Player::onlinePlayers().empty());
}

class PlayerLifecycleTest : public MapServerWithPlayers {};

TEST_F(PlayerLifecycleTest, ASecondObjectOfAPresentCharacterIsRefused) {
    const std::size_t first = AddPlayer("Alice");
    // The duplicate is built by hand with its own network identity and spawned like a real one, so
    // only the repeated name can be the reason for the refusal.
    engine::GameObject& again = engine::GameObject::Create("Alice");
    again.AddComponent<engine::net::NetworkIdentity>().assetId = "Player";
    Player& copy = again.AddComponent<Player>();
    again.AddComponent<PlayerState>();
    objects.Spawn(*again.GetComponent<engine::net::NetworkIdentity>());
    Frame();
    Frame();
    EXPECT_TRUE(Logged("A second player object of Alice was refused"));
    EXPECT_EQ(Player::FindOnline("Alice"), &P(first));
    (void)copy;

    // Once the first object leaves, the name must be free. A refused copy that had stayed
    // registered in any form would turn up here.
    network.Unspawn(P(first).Owner());
    Frame();
    EXPECT_EQ(Player::FindOnline("Alice"), nullptr);
}

TEST_F(PlayerLifecycleTest, CoinOrdersAreCreditedFiveSecondsAfterTheStartAndEveryFiveSeconds) {
    // One poll returns all four rows. 100 and 50 are credited, which makes 150, 0 brings no coins
    // and no chat line, and -7 is refused with a log entry.
    orders.rows["Alice"] = {100, 50, 0, -7};
    const std::size_t alice = AddPlayer("Alice");  // started in this frame (0.25 s)

    // The count of polls is still 0 after 4.5 s and is 1 half a second later, which places the
    // first poll between those two points. It counts polls, not rows.
    Advance(4.5);
    EXPECT_EQ(orders.asked, 0);
    Advance(0.5);
    EXPECT_EQ(orders.asked, 1);
    EXPECT_EQ(P(alice).coins(), 150);
    EXPECT_EQ(chat.Of("Alice"), (std::vector<std::string>{"Processed order for: 100", "Processed order for: 50"}));
    EXPECT_TRUE(Logged("Processed order for: Alice;100"));
    EXPECT_TRUE(Logged("Coin order of -7 for Alice refused"));

    // The rows are replaced, not extended, so the second poll sees only 25 and the balance goes
    // from 150 to 175.
    orders.rows["Alice"] = {25};
    Advance(5);
    EXPECT_EQ(orders.asked, 2);
    EXPECT_EQ(P(alice).coins(), 175);
    Settle();
    ASSERT_NE(CopyOf(alice, alice), nullptr);
    EXPECT_EQ(CopyOf(alice, alice)->coins(), 175) << "the balance reaches the owner";
}

TEST_F(PlayerLifecycleTest, EachClassHasATemplateThatTheGameSpawns) {
    // A static initialiser runs once per process, so the component types are not registered again
    // if the test is repeated in one run.
    static const bool registered = [] {
        engine::RegisterComponentTypes();
        engine::RegisterClientComponents();
        RegisterWorldComponents();
        RegisterReplicationComponents();
        RegisterPresentationComponents();
        return true;
    }();
    (void)registered;
    std::string error;
    engine::GameObject& holder = engine::GameObject::Create("templates");
    holder.SetActive(false);  // built, not started
    for (const char* name : {"Warrior", "Archer", "Magician"}) {
        // Each template is built beneath the inactive holder, so its player does not start and
        // three classes can be inspected side by side.
        engine::GameObject* object = engine::SceneReader::Instantiate(name, {}, error, &holder);
        ASSERT_NE(object, nullptr) << name << ": " << error;
        const Player* p = object->GetComponent<Player>();
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->className(), name);
        EXPECT_EQ(object->Tag(), "Player");
        EXPECT_NE(object->GetComponent<PlayerState>(), nullptr) << name;
        EXPECT_GT(p->maxLevel, 1) << name;
        // This has to stop the test on failure, because the next check reads element 0.
        ASSERT_FALSE(p->skillTemplates.empty()) << name;
        EXPECT_NE(p->skillTemplates[0].find("Normal"), std::string::npos) << name << ": skill 0 is the basic attack";
        // Skills and items are held as names, so a misspelt one would load without complaint.
        // Looking each one up exposes it, and the message gives both class and name.
        for (const std::string& skill : p->skillTemplates)
            EXPECT_NE(ScriptableSkill::dict().Find(std::string_view(skill)), nullptr) << name << ": " << skill;
        for (const std::string& item : p->defaultItems)
            EXPECT_NE(ScriptableItem::dict().Find(std::string_view(item)), nullptr) << name << ": " << item;
        // Pointers to the fields let one loop cover all six template names. The check is that each
        // name leads to a resource, not that the resource can be built.
        for (const std::string* drop :
             {&p->templateDropKanghwaStone, &p->templateDropEquipment, &p->templateDropMaterial,
              &p->templateDropHealingPotion, &p->templateDropManaPotion, &p->indicatorTemplate})
            EXPECT_TRUE(engine::Resources::Locate(engine::SceneReader::TemplatePath(*drop))) << name << ": " << *drop;
        EXPECT_NE(ScriptableSkill::dict().Find(std::string_view(p->offenderBuff)), nullptr) << name;
        EXPECT_NE(ScriptableSkill::dict().Find(std::string_view(p->murdererBuff)), nullptr) << name;
        // The slot order must survive loading from the template, because code and tests address
        // equipment by index.
        EXPECT_EQ(p->equipmentInfo[6].requiredCategory, "Ringright");
        EXPECT_FALSE(p->itemMallCategories.empty()) << name;
        EXPECT_NE(p->guildOverlay, nullptr) << name;
        EXPECT_NE(p->pkOverlay, nullptr) << name;
    }
    // A missing file becomes an empty text, so the three searches below fail with a message for
    // each class.
    const std::string config =
        engine::Resources::ReadText(engine::SceneReader::TemplatePath("GameConfig")).value_or("");
    // The quotation marks are part of the search, so a longer name that merely contains a class
    // name does not count.
    for (const char* name : {"\"Warrior\"", "\"Archer\"", "\"Magician\""})
        EXPECT_NE(config.find(name), std::string::npos) << name << " is listed among the spawning templates";
}

}  // namespace
}  // namespace zarvo::test
