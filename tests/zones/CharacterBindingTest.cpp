// A live player and its stored character: players built from the class templates, saved and
// loaded through the character store on a real SQLite file, on a map with a navigation mesh
// (walkable 0..20 x 0..20) and two start positions.
#include "zones/CharacterBinding.hpp"

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/SceneReader.hpp"
#include "tests/zones/StoredMapFixture.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Pet.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo::test {
namespace {

using engine::Vector3;

// These names are the keys under which templates are found, so they must match the game's content
// letter for letter. Items are looked up by the name itself, while buffs and quests carry its
// hash.
constexpr const char* kPotion = "체력 물약";
constexpr const char* kSword = "전사의 장검";
constexpr const char* kRing = "은 반지";
constexpr const char* kWhistle = "늑대 새끼 호루라기";
constexpr const char* kWhirlWind = "WhirlWind 회오리베기";
constexpr const char* kWarCry = "전투의 함성";
constexpr const char* kQuest = "슬라임 사냥";
constexpr const char* kOtherQuest = "슬라임 젤리 모으기";

// Adds to the stored-map fixture a minimal character, a way through the real store and back, and
// items built from templates. The tests change a CharacterData or a live Player and check what
// CharacterBinding makes of it.
class CharacterBindingTest : public StoredMapTest {
protected:
    void SetUp() override {
        StoredMapTest::SetUp();
        // The two starts lie far apart, so a test can tell which one was taken as the nearest. The
        // configured position (2, 2) equals neither, and falling back to it would show.
        config->startPosition = {2, 2, 0};
        starts.positions = {{1, 1, 0}, {15, 15, 0}};
    }

    // The position (5, 6) lies on the mesh, so a character that changes nothing else must load
    // without a position reset.
    static CharacterData Fresh(const std::string& className = "Warrior") {
        CharacterData data;
        data.name = "Hero";
        data.account = "hero@zarvo";
        data.className = className;
        data.x = 5;
        data.y = 6;
        return data;
    }
    // For classes that can be loaded: the object is dereferenced here, so refusals are tested by
    // calling LoadPlayer directly.
    Player& Load(const CharacterData& data) {
        engine::GameObject* object = CharacterBinding::LoadPlayer(data);
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<Player>();
    }
    // Both requests are made before Pump(), which has to run their callbacks before this method
    // returns, since they write to its locals by reference. The load is asked for after the save
    // and must see its rows.
    CharacterData SaveAndLoad(const CharacterData& data) {
        bool saved = false;
        std::optional<CharacterData> loaded;
        store->Save(data, true, [&](StoreResult<bool> r) {
            saved = r.IsOk() && r.Value();
            EXPECT_TRUE(r.IsOk()) << r.Error().what();
        });
        store->Load(data.name, [&](StoreResult<std::optional<CharacterData>> r) {
            // An error and a character that is not there both leave loaded empty, and the
            // has_value check after Pump() catches either.
            if (r.IsOk()) loaded = r.Value();
        });
        Pump();
        EXPECT_TRUE(saved);
        EXPECT_TRUE(loaded.has_value());
        return loaded.value_or(CharacterData{});
    }
    // The defaults describe a plain item, with -1 for no magic row. An unknown name fails the test
    // but yields an empty slot, so the remaining checks still run.
    static ItemSlot Made(const char* name, std::int32_t amount, std::int32_t kanghwa = 0, std::int32_t jinhwa = 0,
                         std::int32_t opt1 = 0, std::int32_t opt2 = 0, std::int32_t magic = -1) {
        const ScriptableItem* data = ScriptableItem::dict().Find(std::string_view(name));
        EXPECT_NE(data, nullptr) << name;
        return data ? ItemSlot(Item(*data, kanghwa, jinhwa, opt1, opt2, 0, 0, magic), amount) : ItemSlot();
    }
    // Log lines of the engine's log and the game's loggers that contain `part`.
    int Count(std::string_view part) const {
        int n = 0;
        for (const auto& line : log) n += line.find(part) != std::string::npos;
        for (const auto& entry : logs.Entries()) n += entry.message.find(part) != std::string::npos;
        return n;
    }
    static std::int32_t Hash(const char* name) { return Extensions::GetStableHashCode(std::string_view(name)); }

};

// Player a is changed through its setters, taken as a snapshot, stored and read back, and b is
// built from the result. The two live players are then compared, so a value lost in one of these
// steps shows up.
TEST_F(CharacterBindingTest, APlayerSavedAndLoadedAgainIsTheSamePlayer) {
    Player& a = Load(Fresh());
    // Skill and buff end times are stored as the time remaining and turned back into end times on
    // load. Comparing them for equality relies on the clock standing still between the snapshot
    // and the second load.
    const double now = Entity::NetworkNow();
    a.setLevel(7);
    a.setStrength(4);
    a.setIntelligence(2);
    a.setExperience(20);
    a.setSkillExperience(333);
    a.setGold(12345);
    a.setCoins(77);
    a.setPk(3);
    a.setGuildName("Lions");
    a.guild.members = std::vector<GuildMember>{{"Hero", 7, true, GuildRank::Vice}};
    // The slots used are 0, 5, 7 and 29, the last of 30. The gaps matter: a load that filled slots
    // in row order would put the items in other places.
    a.InventorySet(0, Made(kPotion, 3));
    a.InventorySet(5, Made(kRing, 1, 0, 0, 0, 0, 2));
    a.InventorySet(29, Made(kPotion, 50));
    // No pet is summoned from this whistle, so the snapshot has to take the pet values from the
    // item itself.
    ItemSlot whistle = Made(kWhistle, 1);
    whistle.item.petHealth = 33;
    whistle.item.petLevel = 2;
    whistle.item.petExperience = 9;
    a.InventorySet(7, whistle);
    a.EquipmentSet(0, Made(kSword, 1, 3, 1, 1, 2));
    const int whirl = a.GetSkillIndexByName(kWhirlWind);
    // A skill that is not found gives a negative index, which the cast to size_t below would turn
    // into a huge one.
    ASSERT_GE(whirl, 0);
    Skill learned = a.skills()[static_cast<std::size_t>(whirl)];
    learned.level = 3;
    learned.cooldownEnd = static_cast<float>(now + 4.5);
    a.SkillsSet(static_cast<std::size_t>(whirl), learned);
    a.BuffsAdd(Buff(Hash(kWarCry), 2, static_cast<float>(now + 30)));
    a.QuestsAdd(Quest(Hash(kQuest), 3, false));
    a.QuestsAdd(Quest(Hash(kOtherQuest), 5, true));
    a.savedCurrentMap = "Village";
    // Set after the equipment, because healthMax counts the bonus of what is worn. At ten below
    // the maximum, a health refilled on load would differ.
    a.setHealth(a.healthMax() - 10);
    a.setMana(1);

    const CharacterData saved = CharacterBinding::Snapshot(a);
    const CharacterData loaded = SaveAndLoad(saved);
    Player& b = Load(loaded);

    using Field = std::pair<const char*, std::function<std::string(const Player&)>>;
    const auto text = [](auto v) { return std::to_string(v); };
    // Each entry reads one property as text, so a single loop compares them all and a failure
    // names the property.
    const Field fields[] = {
        {"name", [](const Player& p) { return p.Owner().Name(); }},
        {"account", [](const Player& p) { return p.account; }},
        {"class", [](const Player& p) { return p.className(); }},
        {"position",
         [](const Player& p) { return std::to_string(p.Position2D().x) + "," + std::to_string(p.Position2D().y); }},
        {"level", [&](const Player& p) { return text(p.level()); }},
        {"health", [&](const Player& p) { return text(p.health()); }},
        {"mana", [&](const Player& p) { return text(p.mana()); }},
        {"strength", [&](const Player& p) { return text(p.strength()); }},
        {"intelligence", [&](const Player& p) { return text(p.intelligence()); }},
        {"experience", [&](const Player& p) { return text(p.experience()); }},
        {"skillExperience", [&](const Player& p) { return text(p.skillExperience()); }},
        {"gold", [&](const Player& p) { return text(p.gold()); }},
        {"coins", [&](const Player& p) { return text(p.coins()); }},
        {"pk", [&](const Player& p) { return text(p.pk()); }},
        {"guild", [](const Player& p) { return p.guildName(); }},
        {"guild members",
         [](const Player& p) {
             // Joins name, level and rank number of each member into one string. A guild without a
             // member list reads as empty, and the online flag is not part of the comparison.
             std::string out;
             for (const GuildMember& m : p.guild.members.value_or(std::vector<GuildMember>{}))
                 out += m.name + ":" + std::to_string(m.level) + ":" + std::to_string(static_cast<int>(m.rank)) + ";";
             return out;
         }},
        {"saved map", [](const Player& p) { return p.savedCurrentMap; }},
    };
    for (const auto& [name, read] : fields) EXPECT_EQ(read(b), read(a)) << name;
    EXPECT_EQ(b.inventory(), a.inventory()) << "the same 30 slots, options, pet values and stacks included";
    EXPECT_EQ(b.equipment(), a.equipment());
    EXPECT_EQ(b.skills(), a.skills()) << "levels and end times (at the same clock)";
    EXPECT_EQ(b.buffs(), a.buffs());
    EXPECT_EQ(b.quests(), a.quests());
    // Comparing whole snapshots also covers what the list above leaves out: loading may neither
    // drop nor add anything that a save would write.
    EXPECT_EQ(CharacterBinding::Snapshot(b), saved) << "a second save writes the same rows";
}

TEST_F(CharacterBindingTest, StoredRowsAreCheckedAgainstTheClassAndTheTemplates) {
    // The expected end times are worked out from this moment: a cooldown with 4.5 left has to end
    // at now + 4.5.
    const double now = Entity::NetworkNow();
    const auto item = [](std::int32_t slot, const char* name, std::int32_t amount = 1) {
        CharacterItem row;
        row.slot = slot;
        row.name = name;
        row.amount = amount;
        return row;
    };
    // A case's change edits a fresh character before the load, and its check looks at the
    // resulting player. Where logged is set, the load must add a line with that text; null asks
    // for no such line.
    struct Case {
        const char* what;
        std::function<void(CharacterData&)> change;
        std::function<void(const Player&)> check;
        const char* logged = nullptr;
    };
    const Case cases[] = {
        {"inventory rows beyond the class's slots or without template are dropped",
         [&](CharacterData& d) {
             // Slots 0 and 29 are the ends of the 30 slots, while 30 and -1 lie just outside. The
             // last row has a valid slot, so it can only be dropped for its name.
             d.inventory = {item(0, kPotion, 2), item(29, kPotion), item(30, kPotion), item(-1, kPotion),
                            item(3, "없는 아이템")};
         },
         [](const Player& p) {
             ASSERT_EQ(p.inventory().size(), 30u);
             EXPECT_EQ(p.inventory()[0].amount, 2);
             EXPECT_EQ(p.inventory()[29].amount, 1);
             EXPECT_TRUE(p.inventory()[3].IsEmpty());
         },
         "없는 아이템"},
        {"equipment rows beyond the equipment slots are dropped",
         [&](CharacterData& d) {
             d.equipment = {item(0, kSword), item(11, kSword)};
         },
         [](const Player& p) {
             ASSERT_EQ(p.equipment().size(), 11u);
             EXPECT_EQ(p.equipment()[0].item.name(), kSword);
         }},
        {"a level above the class's maximum loads at the maximum", [](CharacterData& d) { d.level = 999; },
         [](const Player& p) { EXPECT_EQ(p.level(), p.maxLevel); }},
        {"level 0 loads as 1", [](CharacterData& d) { d.level = 0; }, [](const Player& p) { EXPECT_EQ(p.level(), 1); }},
        {"experience beyond the level's requirement levels up", [](CharacterData& d) { d.experience = 1'000'000; },
         [](const Player& p) {
             EXPECT_GT(p.level(), 1);
             EXPECT_LE(p.experience(), p.experienceMax());
         }},
        {"health and mana are clamped to their maxima",
         [](CharacterData& d) {
             // Health lies above its maximum and mana below zero, so both ends of the clamp are
             // tried.
             d.health = 1 << 30;
             d.mana = -5;
         },
         [](const Player& p) {
             EXPECT_EQ(p.health(), p.healthMax());
             EXPECT_EQ(p.mana(), 0);
         }},
        {"health counts the equipment's bonus",
         [&](CharacterData& d) {
             // The order of loading is what counts: health clamped before the armour is put on
             // would stop at the lower maximum and end up below healthMax.
             d.health = 1 << 30;
             d.equipment = {item(2, "철 갑옷")};
         },
         [](const Player& p) { EXPECT_EQ(p.health(), p.healthMax()); }},
        {"skills load clamped, with their remaining times from now",
         [](CharacterData& d) {
             // A row holds name, level, cast time left and cooldown left. Level 99 comes down to 5
             // and level 0 goes up to 1; a cast remainder of -3 counts as 0, so it ends at now.
             // The unknown skill adds no entry, and the list keeps the size of the class's
             // templates.
             d.skills = {{kWhirlWind, 99, 0.5f, 4.5f}, {"Normal 베기", 0, -3, 0}, {"없는 스킬", 2, 0, 0}};
         },
         [&](const Player& p) {
             const Skill& whirl = p.skills()[static_cast<std::size_t>(p.GetSkillIndexByName(kWhirlWind))];
             EXPECT_EQ(whirl.level, 5);
             EXPECT_FLOAT_EQ(whirl.cooldownEnd, static_cast<float>(now + 4.5));
             EXPECT_FLOAT_EQ(whirl.castTimeEnd, static_cast<float>(now + 0.5));
             const Skill& normal = p.skills()[static_cast<std::size_t>(p.GetSkillIndexByName("Normal 베기"))];
             EXPECT_EQ(normal.level, 1);
             EXPECT_FLOAT_EQ(normal.castTimeEnd, static_cast<float>(now)) << "a negative remainder is none";
             EXPECT_EQ(p.skills().size(), p.skillTemplates.size());
         }},
        {"buffs load clamped; rows of non-buff or unknown skills are dropped",
         [](CharacterData& d) {
             // Levels 9 and 0 are clamped to 3 and 1. The two rows of the same buff are both kept,
             // while the third names a skill that is no buff and the fourth no skill at all.
             d.buffs = {{kWarCry, 9, 12}, {kWarCry, 0, 1}, {"Normal 베기", 1, 5}, {"없는 버프", 1, 5}};
         },
         [&](const Player& p) {
             ASSERT_EQ(p.buffs().size(), 2u);
             EXPECT_EQ(p.buffs()[0].level, 3);
             EXPECT_FLOAT_EQ(p.buffs()[0].buffTimeEnd, static_cast<float>(now + 12));
             EXPECT_EQ(p.buffs()[1].level, 1);
         }},
        {"quests without template are dropped",
         [](CharacterData& d) {
             // The unknown quest comes first, so the one that is kept has to end up at index 0.
             d.quests = {{"없는 퀘스트", 1, false}, {kQuest, 2, true}};
         },
         [](const Player& p) {
             ASSERT_EQ(p.quests().size(), 1u);
             EXPECT_EQ(p.quests()[0].killed, 2);
             EXPECT_TRUE(p.quests()[0].completed);
         }},
        {"a position off the mesh is reset to the nearest start position",
         [](CharacterData& d) {
             // The mesh ends at 20, so (40, 40) is outside it. The start (15, 15) is 25 away on
             // each axis and (1, 1) is 39 away, which makes the former the nearest.
             d.x = 40;
             d.y = 40;
         },
         [](const Player& p) {
             EXPECT_EQ(p.Position2D(), (engine::Vector2{15, 15}));
         },
         "Hero invalid position was reset"},
        {"a position that is no number is reset too",
         [](CharacterData& d) { d.x = std::numeric_limits<float>::quiet_NaN(); },
         [](const Player& p) {
             // NaN has no distance that could be compared, so no start is nearer than another, and
             // the first in the list is expected.
             EXPECT_EQ(p.Position2D(), (engine::Vector2{1, 1}));
         },
         "Hero invalid position was reset"},
        {"the saved map is kept; the guild gets its notice and members",
         [](CharacterData& d) {
             d.map = "Field";
             d.guild = "Lions";
             d.guildNotice = "모여라";
             // The last number is the stored rank: 2 reads as Master, while 7 matches no rank and
             // falls back to Member, so an odd value gives no extra rights.
             d.guildMembers = {{"Hero", 3, 2}, {"Other", 9, 7}};
         },
         [](const Player& p) {
             EXPECT_EQ(p.savedCurrentMap, "Field");
             EXPECT_EQ(p.guild.notice, "모여라");
             ASSERT_EQ(p.guild.members->size(), 2u);
             EXPECT_EQ((*p.guild.members)[0].rank, GuildRank::Master);
             EXPECT_EQ((*p.guild.members)[1].rank, GuildRank::Member) << "an unknown rank reads as member";
         },
         "HeroLoadGuild Ok"},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas shared by one loop, so this trace is what ties a failure
        // to its case.
        SCOPED_TRACE(c.what);
        // The logs collect over all cases, so only growth since this point belongs to the current
        // one.
        const int resets = Count("invalid position was reset");
        const int marked = c.logged ? Count(c.logged) : 0;
        CharacterData data = Fresh();
        c.change(data);
        Player& p = Load(data);
        // An ASSERT inside a check leaves that lambda only; the loop goes on to the log checks and
        // the next case.
        c.check(p);
        if (c.logged) {
            EXPECT_GT(Count(c.logged), marked) << c.logged;
        }
        // Cases that do not expect a reset must cause none, which also shows that (5, 6) is
        // accepted as it is.
        if (!c.logged || std::string(c.logged).find("invalid position") == std::string::npos) {
            EXPECT_EQ(Count("invalid position was reset"), resets) << "a position on the mesh stays";
        }
    }
}

TEST_F(CharacterBindingTest, ALowerInventorySizeDropsTheRowsBeyondItForGood) {
    CharacterData data = Fresh();
    CharacterItem row;
    row.name = kPotion;
    row.amount = 1;
    for (std::int32_t slot : {0, 5, 29}) {
        row.slot = slot;
        data.inventory.push_back(row);
    }
    std::string error;
    engine::GameObject& holder = engine::GameObject::Create("templates");
    // LoadPlayer would build the player and apply the rows in one go. Creating the object here
    // leaves room to lower inventorySize before Apply uses it.
    engine::GameObject* object = engine::SceneReader::Instantiate("Warrior", {}, error, &holder);
    ASSERT_NE(object, nullptr) << error;
    Player& p = *object->GetComponent<Player>();
    p.inventorySize = 20;
    CharacterBinding::Apply(data, p);
    EXPECT_EQ(p.inventory().size(), 20u);
    // Slots 0 and 5 fit into 20 slots and slot 29 does not. The new snapshot no longer has that
    // row, so saving it would not write the item back.
    const CharacterData again = CharacterBinding::Snapshot(p);
    ASSERT_EQ(again.inventory.size(), 2u);
    EXPECT_EQ(again.inventory[1].slot, 5);
}

TEST_F(CharacterBindingTest, LoadingRefusesAClassWithoutPlayerTemplate) {
    for (const char* className : {"Slime", "Paladin", ""}) {
        EXPECT_EQ(CharacterBinding::LoadPlayer(Fresh(className)), nullptr) << className;
        EXPECT_TRUE(Logged(std::string("No object template exists for the class ") + className)) << className;
    }
}

TEST_F(CharacterBindingTest, TheSnapshotTakesTheActivePetsStateAndTheTravelTarget) {
    const std::size_t i = AddPlayer("Alice");
    Player& p = P(i);
    p.savedCurrentMap = "Village";
    // Three empty slots make index 2 a valid target for InventorySet.
    for (int slot = 0; slot < 3; ++slot) p.InventoryAdd(ItemSlot());
    p.InventorySet(2, SampleItem(kWhistle));
    engine::GameObject& pup = engine::GameObject::Create("Pup");
    pup.AddComponent<engine::net::NetworkIdentity>().assetId = "Creature";
    Pet* pet = &pup.AddComponent<Pet>();
    pet->_healthMax = {50, 0};
    pet->setOwner(&p);
    // Spawning comes before the link to the whistle, because the whistle refers to the pet by its
    // net id, and the assertion below requires one other than 0.
    objects.Spawn(*pup.GetComponent<engine::net::NetworkIdentity>());
    Frame();
    ItemSlot whistle = p.inventory()[2];
    whistle.item.petSummoned = ObjectHandle{network.NetId(pet->Owner())};
    ASSERT_NE(whistle.item.petSummoned.netId, 0u);
    p.InventorySet(2, whistle);
    p.setActivePet(pet);
    // These values are set after the whistle was stored, so item and pet now disagree and the
    // snapshot has to take the pet's.
    pet->setLevel(4);
    pet->setHealth(40);
    pet->setExperience(6);

    CharacterData data = CharacterBinding::Snapshot(p);
    // Empty slots produce no rows, so the whistle is the only one left of the three.
    ASSERT_EQ(data.inventory.size(), 1u);
    EXPECT_EQ(data.inventory[0].petLevel, 4);
    EXPECT_EQ(data.inventory[0].petHealth, 40);
    EXPECT_EQ(data.inventory[0].petExperience, pet->experience());
    EXPECT_EQ(p.inventory()[2].item.petLevel, 4) << "written back into the live item too";
    EXPECT_EQ(data.map, "Village");
    EXPECT_EQ(data.x, p.Position2D().x);

    // While a teleport is under way the snapshot holds the destination, not the place where the
    // player still stands: the map changes from Village to Field and the position to (8, 9).
    p.isTeleporting = true;
    p.teleportingMap = "Field";
    p.teleportingPosition = {8, 9, 0};
    data = CharacterBinding::Snapshot(p);
    EXPECT_EQ(data.map, "Field");
    EXPECT_EQ(data.x, 8);
    EXPECT_EQ(data.y, 9);
}

}  // namespace
}  // namespace zarvo::test
