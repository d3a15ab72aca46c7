// Skill use and upgrades as the owning client sends them, the weapon test of the cast
// checks, and the client's skillbar kept in the device's preferences.
#include <gtest/gtest.h>

#include <functional>

#include "engine/prefs/Prefs.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/skills/TargetDamageSkill.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// Test templates: "Slash" (learned by default, 3 levels), "Cleave" (needs level 3 and 30
// skill experience for its first level, follows "Slash"), "Kick" (one level, no needs).
const ScriptableSkill& SkillTemplate(const std::string& name) {
    // The initializer of a function-local static runs once per process, on the first call. The
    // templates stay in the shared dictionary, so later calls, from other tests too, go straight
    // to the lookup and do not add the same names again.
    static const bool added = [] {
        auto& dict = const_cast<TemplateDictionary<ScriptableSkill>&>(ScriptableSkill::dict());
        auto make = [&](const std::string& n, std::int32_t maxLevel, std::int32_t level, std::int64_t experience,
                        std::string predecessor) {
            auto s = std::make_unique<TargetDamageSkill>();
            s->name = n;
            s->maxLevel = maxLevel;
            s->requiredLevel = {level, 0};
            s->requiredSkillExperience = {experience, 0};
            s->predecessor = std::move(predecessor);
            s->castTime = {1, 0};
            s->cooldown = {5, 0};
            EXPECT_TRUE(dict.Add(std::move(s)));
        };
        // The predecessor is given by its full name, prefix included, because it refers to a
        // template by the name it was added under. Cleave asks for level 3 and 30 skill experience
        // on top of a learned Slash, so a case can break each of these needs separately.
        make("시험 Slash", 3, 1, 0, "");
        make("시험 Cleave", 2, 3, 30, "시험 Slash");
        make("시험 Kick", 1, 1, 0, "");
        return true;
    }();
    (void)added;
    const ScriptableSkill* data = ScriptableSkill::dict().Find(std::string_view(name));
    EXPECT_NE(data, nullptr) << name;
    return *data;
}

// Takes the short name and puts the shared prefix in front. Level 0 stands for a skill the player
// knows but has not learned, which is how the tests hold Cleave before its first upgrade.
Skill At(const std::string& name, std::int32_t level) {
    Skill s(SkillTemplate("시험 " + name), 0);
    s.level = level;
    return s;
}

class PlayerSkillsTest : public MapServerWithPlayers {
protected:
    // A player holding Slash, Cleave and Kick at these levels.
    std::size_t WithSkills(const std::string& name, std::int32_t slash, std::int32_t cleave, std::int32_t kick) {
        // The order of the three adds fixes the indices the tests use: 0 is Slash, 1 is Cleave, 2
        // is Kick. Reset and both case tables depend on it, so a new skill belongs at the end.
        return AddPlayer(name, "Warrior", [=](Player& p) {
            p.SkillsAdd(At("Slash", slash));
            p.SkillsAdd(At("Cleave", cleave));
            p.SkillsAdd(At("Kick", kick));
        });
    }
    // Sets the three skills back to these levels, ready, with nothing cast or queued.
    static void Reset(Player& p, std::int32_t slash, std::int32_t cleave, std::int32_t kick) {
        // Whole new skills replace the old ones, so a cooldown left by the previous case goes with
        // them. The slots must exist already, so the player has to come from WithSkills.
        p.SkillsSet(0, At("Slash", slash));
        p.SkillsSet(1, At("Cleave", cleave));
        p.SkillsSet(2, At("Kick", kick));
        p.setCurrentSkill(-1);
        p.nextSkill = -1;
    }
};

TEST_F(PlayerSkillsTest, UseSkillPicksAReadyLearnedSkillOrQueuesItBehindTheCast) {
    struct Case {
        const char* what;
        const char* state;
        std::int32_t current;  // the skill being cast, -1 for none
        std::int32_t index;
        bool onCooldown;
        std::int32_t currentAfter, nextAfter;
    };
    // The list has three skills, so index 3 is the first one past it, and index 1 is Cleave at
    // level 0. With skill 0 being cast, a request for 2 leaves 0 current and queues 2, while a
    // request for 0 again queues nothing. In CASTING with no current skill, 2 becomes current at
    // once.
    const Case cases[] = {
        {"idle, ready", "IDLE", -1, 0, false, 0, -1},
        {"moving, ready", "MOVING", -1, 2, false, 2, -1},
        {"not learned", "IDLE", -1, 1, false, -1, -1},
        {"on cooldown", "IDLE", -1, 0, true, -1, -1},
        {"index past the list", "IDLE", -1, 3, false, -1, -1},
        {"negative index", "IDLE", -1, -1, false, -1, -1},
        {"dead", "DEAD", -1, 0, false, -1, -1},
        {"while casting another", "CASTING", 0, 2, false, 0, 2},
        {"the skill being cast again", "CASTING", 0, 0, false, 0, -1},
        {"casting without a skill", "CASTING", -1, 2, false, 2, -1},
    };
    const std::size_t p = WithSkills("Alice", 1, 0, 1);
    Player& player = P(p);
    for (const Case& c : cases) {
        Reset(player, 1, 0, 1);
        if (c.onCooldown) {
            Skill s = player.skills()[static_cast<std::size_t>(c.index)];
            // Cooldowns are compared with the network clock, so an end 100 past the present is
            // still ahead when the command arrives. The change is made on a copy and has to be
            // written back with SkillsSet.
            s.cooldownEnd = static_cast<float>(Entity::NetworkNow() + 100);
            player.SkillsSet(static_cast<std::size_t>(c.index), s);
        }
        // State and current skill are set after Reset, which would otherwise put the current skill
        // back to -1. The test runs no frame after the command, so the checks see what the request
        // itself stored, before a state update can act on it.
        player.SetState(c.state);
        player.setCurrentSkill(c.current);
        Send(p, kCmdUseSkill, c.index);
        EXPECT_EQ(player.currentSkill(), c.currentAfter) << c.what;
        EXPECT_EQ(player.nextSkill, c.nextAfter) << c.what;
    }
}

TEST_F(PlayerSkillsTest, UpgradeSkillPaysTheRequirementOfTheNextLevel) {
    struct Case {
        const char* what;
        std::int32_t slash, cleave;
        std::int32_t level;
        std::int64_t skillExperience;
        const char* state;
        std::int32_t index;
        std::int32_t levelAfter;  // of the skill at `index` (or of Cleave when refused out of range)
        std::int64_t experienceAfter;
    };
    // Learning Cleave costs 30: a player with exactly 30 ends at level 1 with 0 left, one with 29
    // keeps level 0 and all 29. A refusal must leave both the level and the experience as they
    // were. The highest-level case uses Slash at 3, its maximum.
    const Case cases[] = {
        {"exactly the requirement learns it", 1, 0, 3, 30, "IDLE", 1, 1, 0},
        {"one short", 1, 0, 3, 29, "IDLE", 1, 0, 29},
        {"level too low", 1, 0, 2, 100, "IDLE", 1, 0, 100},
        {"predecessor not learned", 0, 0, 3, 100, "IDLE", 1, 0, 100},
        {"at the highest level", 3, 0, 3, 100, "IDLE", 0, 3, 100},
        {"the next level while casting", 1, 0, 1, 50, "CASTING", 0, 2, 0},
        {"dead", 1, 0, 3, 100, "DEAD", 1, 0, 100},
        {"index out of range", 1, 0, 3, 100, "IDLE", 3, 0, 100},
    };
    const std::size_t p = WithSkills("Alice", 1, 0, 1);
    Player& player = P(p);
    for (const Case& c : cases) {
        Reset(player, c.slash, c.cleave, 1);
        player.setLevel(c.level);
        player.setSkillExperience(c.skillExperience);
        player.SetState(c.state);
        Send(p, kCmdUpgradeSkill, c.index);
        // Index 3 has no slot to look at, so Cleave is checked instead. In that case it meets all
        // its needs (level 3, 100 experience, Slash learned), and its staying at 0 shows that the
        // bad index was not turned into a valid one.
        const std::size_t checked = c.index < 3 ? static_cast<std::size_t>(c.index) : 1;
        EXPECT_EQ(player.skills()[checked].level, c.levelAfter) << c.what;
        EXPECT_EQ(player.skillExperience(), c.experienceAfter) << c.what;
    }
}

TEST_F(PlayerSkillsTest, AnUpgradeReachesTheOwnersCopy) {
    const std::size_t p = WithSkills("Alice", 1, 0, 1);
    P(p).setLevel(3);
    P(p).setSkillExperience(30);
    // This frame runs before the command, with level 3 and 30 experience already set on the
    // server. The frame and Settle after the command then carry the new skill level and the spent
    // experience to the client's copy, which is what the test reads.
    Frame();
    Send(p, kCmdUpgradeSkill, 1);
    Frame();
    Settle();
    Player* copy = CopyOf(p, p);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->skills().size(), 3u);
    EXPECT_EQ(copy->skills()[1].level, 1);
    EXPECT_EQ(copy->skillExperience(), 0);
}

TEST_F(PlayerSkillsTest, ACastWeaponIsAnEquippedItemWhoseCategoryBeginsWithWeapon) {
    auto& dict = const_cast<TemplateDictionary<ScriptableItem>&>(ScriptableItem::dict());
    const auto equipment = [&](const std::string& name, const std::string& category) -> const EquipmentItem& {
        // Two of the cases share the category WeaponSword and therefore the item name. The second
        // one finds the template the first one added, so one name is not added twice.
        if (const ScriptableItem* known = ScriptableItem::dict().Find(std::string_view(name)))
            return static_cast<const EquipmentItem&>(*known);
        auto e = std::make_unique<EquipmentItem>();
        e->name = name;
        e->category = category;
        // The reference is taken before the pointer is moved away. Moving a unique_ptr passes on
        // ownership and leaves the object at its address, so the reference stays good while the
        // dictionary keeps the item.
        const EquipmentItem& kept = *e;
        EXPECT_TRUE(dict.Add(std::move(e)));
        return kept;
    };
    struct Case {
        const char* category;
        std::int32_t amount;
        bool weapon;
    };
    // The category must begin with the word: WeaponSword counts, MyWeapon does not although it
    // contains it. A slot with amount 0 is empty and gives no weapon, whatever item it names.
    const Case cases[] = {
        {"Weapon", 1, true}, {"WeaponSword", 1, true}, {"WeaponSword", 0, false},
        {"Ring", 1, false},  {"MyWeapon", 1, false},
    };
    const std::size_t p = AddPlayer("Alice");
    EXPECT_FALSE(P(p).HasCastWeapon());
    for (const Case& c : cases) {
        P(p).EquipmentClear();
        P(p).EquipmentAdd(ItemSlot(Item(equipment(std::string("시험 ") + c.category, c.category)), c.amount));
        EXPECT_EQ(P(p).HasCastWeapon(), c.weapon) << c.category << " x" << c.amount;
    }
}

TEST_F(PlayerSkillsTest, TheSkillbarStartsFromTheLearnedSkillsAndKeepsWhatWasStored) {
    enginetest::TempFolder folder;
    LogCapture logs;
    const std::size_t p = AddPlayer("Alice", "Warrior", [](Player& player) {
        player.SkillsAdd(At("Slash", 1));
        player.SkillsAdd(At("Cleave", 0));  // known, not learned
        player.SkillsAdd(At("Kick", 1));
    });
    Frame();
    Settle();
    Player* copy = CopyOf(p, p);
    ASSERT_NE(copy, nullptr);
    ClientSide(C(p));
    {
        // Each Prefs object lives in its own block. The first is gone before the second opens the
        // same folder, so the second reads what was really stored and not values still held in
        // memory.
        engine::Prefs prefs(folder.Path().string());
        copy->LoadSkillbar(prefs);
        // Learned skills fill the bar without gaps: Cleave at level 0 is skipped, so Kick, the
        // third skill, lands in entry 1 and not in entry 2.
        EXPECT_EQ(copy->skillbar[0].reference, "시험 Slash");
        EXPECT_EQ(copy->skillbar[1].reference, "시험 Kick");
        for (std::size_t i = 2; i < 10; ++i) EXPECT_EQ(copy->skillbar[i].reference, "") << i;
        copy->Clear_SkillbarSlot(0);
        // The first number is the index in the skill list (2, Kick), the second the skillbar entry
        // (5). Kick is then on the bar twice, in entries 1 and 5.
        copy->Register_SkillsSlot_SkillbarSlot(2, 5);
        copy->SaveSkillbar(prefs);
    }
    {
        engine::Prefs stored(folder.Path().string());
        // Empty entries get a key as well. That is what lets a later load tell an entry the player
        // cleared from one that was never stored.
        for (std::size_t i = 0; i < 10; ++i) EXPECT_TRUE(stored.HasKey(copy->SkillbarKey(i))) << i;
        EXPECT_EQ(stored.GetString(copy->SkillbarKey(5)), "시험 Kick");
        // The stored empty entry 0 is not refilled from the learned skills.
        copy->skillbar = DefaultSkillbar();
        copy->LoadSkillbar(stored);
        EXPECT_EQ(copy->skillbar[0].reference, "");
        EXPECT_EQ(copy->skillbar[1].reference, "시험 Kick");
        EXPECT_EQ(copy->skillbar[5].reference, "시험 Kick");
        EXPECT_EQ(copy->skillbar[9].hotKey, engine::Key::Num0);
    }
    ServerSide();
    const std::string line = "loading skillbar for " + copy->Name();
    // The line appears once per LoadSkillbar call, and the test loads twice.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Info), (std::vector<std::string>{line, line}));
    EXPECT_EQ(copy->SkillbarKey(3), copy->Name() + "_skillbar_3");
}

}  // namespace
}  // namespace zarvo::test
