// The player's derived stats, attribute points, experience and levels, kill rewards alone
// and in a party, offender and murderer marking, the death penalty and whom a player may
// attack. Commands go through the wire table as the owning client sends them.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/SceneManager.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Npc.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// Reaches the player's death, which its state machine runs.
struct DeathAccess : Player {
    // OnDeath is not callable from a test, but C++ lets a derived class form a pointer to an
    // inherited protected member when it names the member through itself. The resulting pointer
    // applies to an ordinary Player, so no DeathAccess object is ever created.
    static void Die(Player& p) { (p.*&DeathAccess::OnDeath)(); }
};

// Keeps the info messages in memory as pairs of receiver name and text, in the order they were
// sent, so a test can check both who was told and what.
struct RecordingChat : IPlayerChat {
    std::vector<std::pair<std::string, std::string>> lines;
    void TargetMsgInfo(Player& player, const std::string& message) override {
        lines.emplace_back(player.Name(), message);
    }
};

class PlayerAttributesTest : public MapServerWithPlayers {
protected:
    void SetUp() override {
        MapServerWithPlayers::SetUp();
        // Installed after the base SetUp, when the services belong to this test. The pointer
        // refers to a fixture member, so it stays valid for the whole test body.
        PlayerServices::Current().chat = &chat;
    }

    // An equipment template that grants nothing itself, so each case sets only the item's values.
    static const EquipmentItem& PlainRing() {
        // The static local makes and registers the template once per process, however many items
        // are built from it, because the dictionary it joins is shared by all the tests here.
        static const EquipmentItem* ring = [] {
            auto made = std::make_unique<EquipmentItem>();
            made->name = "시험용 민짜 반지";
            made->category = "Ring";
            // The raw pointer is taken before the move below, which hands ownership to the
            // dictionary and leaves `made` empty.
            const EquipmentItem* kept = made.get();
            EXPECT_TRUE(const_cast<TemplateDictionary<ScriptableItem>&>(ScriptableItem::dict()).Add(std::move(made)));
            return kept;
        }();
        return *ring;
    }
    // Builds a slot holding a fresh ring and lets `values` change that item's own fields, so the
    // shared template stays plain. An amount of 0 gives a slot that names an item but holds none
    // of it.
    static ItemSlot Equipped(const std::function<void(Item&)>& values, std::int32_t amount = 1) {
        Item item(PlainRing());
        values(item);
        return ItemSlot(item, amount);
    }

    // A monster of the server's scene, started, with `health` and these rewards.
    Monster& MakeMonster(std::int32_t level = 1, std::int64_t experience = 100, std::int64_t skillExperience = 2) {
        engine::GameObject& o = engine::GameObject::Create("Slime");
        Monster& m = o.AddComponent<Monster>();
        // Keeps the monster from wandering off while a test measures hits and distances.
        m.moveProbability = 0;
        // The pair is the value at level 1 and the growth per level, so with a growth of 0 the
        // monster has 10 health whatever its level.
        m._healthMax = {10, 0};
        m.rewardExperience = experience;
        m.rewardSkillExperience = skillExperience;
        m.setLevel(level);
        // This is the monster's first frame, so the fields above must be set before it for the
        // monster to start with them.
        Frame();
        return m;
    }

    // Makes a player able to hold plenty of experience without levelling.
    static void Roomy(Player& p) {
        // At the level cap, experience is cut to the requirement instead of being turned into a
        // level. With a requirement of about 1000, the small rewards used here can be read back as
        // plain sums, and the player stays at level 1, equal to a level 1 monster, so no reward is
        // scaled.
        p._experienceMax = {1000, 0};
        p.maxLevel = 1;
        p._damage = {1000, 0};
    }

    RecordingChat chat;
};

// Runs a table of independent cases on one player. Each case prepares the stat tables, attributes
// or equipment it needs, then reads one derived stat.
TEST_F(PlayerAttributesTest, DerivedStatsSumTheLevelTablesAttributesAndEquippedItems) {
    struct Case {
        const char* what;
        std::function<void(Player&)> setUp;
        std::function<double(const Player&)> read;
        double expected;
    };
    const Case cases[] = {
        {"strength adds its share of the health table",
         [](Player& p) {
             // Each point of strength is worth 1% of the table value: 200 + 10 * 1% * 200 = 220.
             p._healthMax = {200, 0};
             p.setStrength(10);
         },
         [](const Player& p) { return p.healthMax(); }, 220},
        {"intelligence adds its share of the mana table",
         [](Player& p) {
             p._manaMax = {150, 10};
             // The table gives 150 + 5 * 10 = 200 at level 6, and three points of intelligence add
             // 3% of that, which makes 206.
             p.setLevel(6);  // table 200
             p.setIntelligence(3);
         },
         [](const Player& p) { return p.manaMax(); }, 206},
        {"option and magic percentages add to the damage",
         [](Player& p) {
             p._damage = {100, 0};
             p.EquipmentAdd(Equipped([](Item& i) {
                 // The opt_ value is in whole percent and the mgc_ value is a fraction. They are
                 // summed before being applied: 0.5 + 0.2 = 0.7, so 100 becomes 170.
                 i.opt_damage_prop = 50;
                 i.mgc_damage_prop = 0.2f;
             }));
         },
         [](const Player& p) { return p.damage(); }, 170},
        {"the damage percentage stops at 5",
         [](Player& p) {
             p._damage = {100, 0};
             // 1000 percent would be a factor of 10, but the bonus is held at 5: 100 + 5 * 100 =
             // 600.
             p.EquipmentAdd(Equipped([](Item& i) { i.opt_damage_prop = 1000; }));
         },
         [](const Player& p) { return p.damage(); }, 600},
        {"defence per level counts before the percentage",
         [](Player& p) {
             p._defense = {0, 0};
             p.setLevel(10);
             p.EquipmentAdd(Equipped([](Item& i) {
                 // Level 10 times 2 gives 20 defence, and the 50 percent then applies to that sum,
                 // giving 30. With the percentage taken first, on a table value of 0, the result
                 // would be 20.
                 i.opt_defenselevel = 2;
                 i.opt_defense_prop = 50;
             }));
         },
         [](const Player& p) { return p.defense(); }, 30},
        {"a slot of amount 0 is not equipped",
         [](Player& p) {
             p._damage = {100, 0};
             p.EquipmentAdd(Equipped([](Item& i) { i.opt_damage = 50; }, 0));
         },
         [](const Player& p) { return p.damage(); }, 100},
        {"the health percentage stops at 1",
         [](Player& p) {
             p._healthMax = {100, 0};
             // A bonus of 3 is held at 1, so the health can at most double, from 100 to 200.
             p.EquipmentAdd(Equipped([](Item& i) { i.mgc_health_prop = 3; }));
         },
         [](const Player& p) { return p.healthMax(); }, 200},
        {"resistance: options in percent, stopping at 1",
         [](Player& p) {
             p._fire_rest = 0.1f;
             p.EquipmentAdd(Equipped([](Item& i) {
                 // The player's own 0.1, the option's 50 percent and the magic 0.2 add up to 0.8.
                 // They are summed, not multiplied.
                 i.opt_fireRegistance = 50;
                 i.mgc_fire_rest_prop = 0.2f;
             }));
         },
         [](const Player& p) { return p.fire_rest(); }, 0.8},
        {"block chance stops at 0.9", [](Player& p) { p.EquipmentAdd(Equipped([](Item& i) { i.mgc_bc_prop = 2; })); },
         [](const Player& p) { return p.blockChance(); }, 0.9},
        {"elemental attack adds the magic value",
         [](Player& p) {
             p._ice_attack = 3;
             p.EquipmentAdd(Equipped([](Item& i) { i.mgc_ice_damage = 4; }));
         },
         [](const Player& p) { return p.ice_attack(); }, 7},
    };
    const std::size_t p = AddPlayer("Alice");
    for (const Case& c : cases) {
        Player& player = P(p);
        // All cases share this player, so what an earlier case wore, its level and its attributes
        // are put back first. The stat tables are not reset, so a case whose result depends on a
        // table must set it itself.
        player.EquipmentClear();
        player.setLevel(1);
        player.setStrength(0);
        player.setIntelligence(0);
        c.setUp(player);
        // The tolerance is needed because float results such as 0.8 and 0.9 differ slightly from
        // the double constants they are compared with.
        EXPECT_NEAR(c.read(player), c.expected, 1e-6) << c.what;
    }
}

TEST_F(PlayerAttributesTest, AttackSpeedIsTheFirstSkillsCastTimeAndSetsTheBonusLevels) {
    const std::size_t p = AddPlayer("Alice");
    Player& player = P(p);
    EXPECT_FLOAT_EQ(player.attackSpeed(), 1.0f);  // no skills
    const ScriptableSkill* normal = ScriptableSkill::dict().Find(std::string_view("Normal 베기"));
    ASSERT_NE(normal, nullptr);
    player.SkillsAdd(Skill(*normal, 0));
    player.EquipmentAdd(Equipped([](Item& i) {
        i.opt_attackspeed = 30;
        i.mgc_attackspeed = 0.5f;
    }));
    // The equipped bonuses leave the returned cast time alone. They go into bonus_skillLevel,
    // which this call refreshes: 30 + 0.5 * 100 = 80.
    EXPECT_FLOAT_EQ(player.attackSpeed(), normal->castTime.Get(1));
    EXPECT_EQ(player.bonus_skillLevel, 80);
    player.EquipmentAdd(Equipped([](Item& i) { i.opt_attackspeed = 500; }));
    // Called for its side effect, since bonus_skillLevel is recomputed here and not when equipment
    // changes. The sum would now be 580, but it stops at 200.
    player.attackSpeed();
    EXPECT_EQ(player.bonus_skillLevel, 200);
}

// A point is free while strength and intelligence together are below the level. At level 3 with 1
// + 1 spent one point is left, and at level 2 none is. The dead player has three unspent points,
// so that refusal can come only from having no health.
TEST_F(PlayerAttributesTest, AttributePointsNeedLifeAndUnspentLevels) {
    struct Case {
        const char* what;
        std::int32_t level, strength, intelligence, health;
        bool strengthCommand;
        std::int32_t strengthAfter, intelligenceAfter;
    };
    const Case cases[] = {
        {"strength from a free point", 3, 1, 1, 100, true, 2, 1},
        {"intelligence from a free point", 3, 1, 1, 100, false, 1, 2},
        {"no free point", 2, 1, 1, 100, true, 1, 1},
        {"dead", 3, 0, 0, 0, false, 0, 0},
    };
    const std::size_t p = AddPlayer("Alice");
    for (const Case& c : cases) {
        P(p).setLevel(c.level);
        P(p).setStrength(c.strength);
        P(p).setIntelligence(c.intelligence);
        P(p).setHealth(c.health);
        // The command goes through the wire as the client sends it, so the server's own checks
        // decide whether the attribute changes.
        if (c.strengthCommand)
            Send(p, kCmdIncreaseStrength);
        else
            Send(p, kCmdIncreaseIntelligence);
        EXPECT_EQ(P(p).strength(), c.strengthAfter) << c.what;
        EXPECT_EQ(P(p).intelligence(), c.intelligenceAfter) << c.what;
    }
}

TEST_F(PlayerAttributesTest, ExperienceLevelsUpToTheCapAndNeverDropsALevel) {
    const std::size_t p = AddPlayer("Alice");
    Player& player = P(p);
    player.maxLevel = 3;  // requirements 10, 60, then 172 at the cap
    // Starting at level 1, 570 pays 10 for level 2 and 60 for level 3, which leaves 500. Level 3
    // is the cap, so the remainder is cut to 172 instead of buying another level.
    player.setExperience(10 + 60 + 500);
    EXPECT_EQ(player.level(), 3);
    EXPECT_EQ(player.experience(), 172);  // cut to the cap level's requirement
    player.setExperience(5);
    EXPECT_EQ(player.level(), 3);
    EXPECT_EQ(player.experience(), 5);
    player.setExperience(-20);
    EXPECT_EQ(player.experience(), 0);
    EXPECT_EQ(player.level(), 3);
}

TEST_F(PlayerAttributesTest, RewardsFollowTheLevelDifferenceAndThePartyShare) {
    struct Balance {
        std::int64_t reward;
        std::int32_t attacker, victim;
        std::int64_t expected;
    };
    // Each level the victim is above or below the attacker changes the reward by 10%, limited to
    // 100% either way. Levels 5 against 10 give 150, while a gap of 12 gives 200 or 0, not 220 or
    // a negative amount. The last row comes to 16.5 and yields 16.
    const Balance balances[] = {{100, 1, 13, 200}, {100, 13, 1, 0},  {100, 5, 5, 100},
                                {100, 5, 10, 150}, {100, 10, 5, 50}, {15, 1, 2, 16}};
    for (const Balance& b : balances)
        EXPECT_EQ(Player::BalanceExpReward(b.reward, b.attacker, b.victim), b.expected)
            << b.reward << " " << b.attacker << " " << b.victim;
    // Three members get 41 each, 123 together, so the bonus makes the party's total larger than
    // the 100 a lone killer gets. The second call shows that a single member earns no bonus.
    EXPECT_EQ(Player::CalculatePartyExperienceShare(100, 3, 0.1f, 5, 5), 41);
    EXPECT_EQ(Player::CalculatePartyExperienceShare(100, 1, 0.1f, 5, 5), 100);
    EXPECT_EQ(Player::CalculatePartyExperienceShare(100, 0, 0.1f, 5, 5), 100);  // no one near: alone
}

TEST_F(PlayerAttributesTest, OnlyTheKillingHitPaysTheKiller) {
    const std::size_t p = AddPlayer("Alice", "Warrior", Roomy);
    Monster& slime = MakeMonster(1, 12, 3);
    // Takes 5 of the monster's 10 health, so it survives and no reward is due yet.
    P(p).DealDamageAt(slime, 5, 0, 0, 0, 0);  // wounds only
    EXPECT_EQ(P(p).experience(), 0);
    P(p).DealDamageAt(slime, 100, 0, 0, 0, 0);
    ASSERT_EQ(slime.health(), 0);
    EXPECT_EQ(P(p).experience(), 12);
    EXPECT_EQ(P(p).skillExperience(), 3);
    P(p).DealDamageAt(slime, 100, 0, 0, 0, 0);  // a hit on the body pays nothing again
    EXPECT_EQ(P(p).experience(), 12);
    EXPECT_EQ(P(p).skillExperience(), 3);
}

TEST_F(PlayerAttributesTest, APartyNearbySharesTheKillWithItsBonus) {
    const auto inParty = [](bool share) {
        return [share](Player& p) {
            Roomy(p);
            // Each player carries its own copy of the party, so the same member list has to be
            // given to all three.
            p.party.members = std::vector<std::string>{"Alice", "Bob", "Carol"};
            p.party.shareExperience = share;
        };
    };
    const std::size_t a = AddPlayer("Alice", "Warrior", inParty(true));
    const std::size_t b = AddPlayer("Bob", "Warrior", inParty(true));
    const std::size_t c = AddPlayer("Carol", "Warrior", inParty(true));
    const std::size_t d = AddPlayer("Dave", "Warrior", Roomy);  // not a member
    // The count includes Alice herself. It is checked first because the shares below depend on
    // three members being near.
    ASSERT_EQ(P(a).GetPartyMembersInProximity().size(), 3u);
    Monster& slime = MakeMonster(1, 100, 2);
    P(a).DealDamageAt(slime, 100, 0, 0, 0, 0);
    for (std::size_t i : {a, b, c}) {
        EXPECT_EQ(P(i).experience(), 41) << P(i).Name();
        // The 2 points of skill experience split three ways come out as 1 each, not 0.
        EXPECT_EQ(P(i).skillExperience(), 1) << P(i).Name();
    }
    // Dave gets nothing, so it is membership that earns a share and not just being on the same
    // map.
    EXPECT_EQ(P(d).experience(), 0);

    // Sharing off: the killer takes the whole reward.
    for (std::size_t i : {a, b, c}) P(i).party.shareExperience = false;
    Monster& wolf = MakeMonster(1, 100, 2);
    P(b).DealDamageAt(wolf, 100, 0, 0, 0, 0);
    // Bob's earlier share of 41 plus the full 100. The other members keep what they had.
    EXPECT_EQ(P(b).experience(), 141);
    EXPECT_EQ(P(a).experience(), 41);
}

TEST_F(PlayerAttributesTest, HittingAPlayerMarksTheAttackerOutsideTheArena) {
    const auto marked = [](Player& p) {
        Roomy(p);
        p.offenderBuff = "범죄자";
        p.murdererBuff = "살인자";
    };
    const std::size_t a = AddPlayer("Alice", "Warrior", marked);
    const std::size_t b = AddPlayer("Bob", "Warrior", marked);
    const std::size_t c = AddPlayer("Carol", "Warrior", marked);
    P(a)._damage = {2, 0};
    // Bob survives this hit, so Alice becomes an offender but not a murderer, and her kill count
    // stays at 0.
    P(a).DealDamageAt(P(b), 10, 0, 0, 0, 0);
    EXPECT_TRUE(P(a).IsOffender());
    EXPECT_FALSE(P(a).IsMurderer());
    EXPECT_EQ(P(a).pk(), 0);

    // Hitting an offender is free: Carol stays clean.
    P(c).DealDamageAt(P(a), 10, 0, 0, 0, 0);
    EXPECT_FALSE(P(c).IsOffender());

    // Killing a clean player makes a murderer with one more kill.
    P(a).DealDamageAt(P(c), 1000, 0, 0, 0, 0);
    ASSERT_EQ(P(c).health(), 0);
    EXPECT_TRUE(P(a).IsMurderer());
    EXPECT_EQ(P(a).pk(), 1);
    // A hit on the body counts no second kill.
    P(a).DealDamageAt(P(c), 1000, 0, 0, 0, 0);
    EXPECT_EQ(P(a).pk(), 1);
}

TEST_F(PlayerAttributesTest, TheArenaMarksNoOne) {
    std::string error;
    // The scene has no objects, so its name is what makes it the arena. It is loaded before the
    // players are added.
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromText("투기장 1", R"({"objects": []})", &error)) << error;
    const auto marked = [](Player& p) {
        // The buff names are set just as in the test outside the arena, so the missing marks below
        // come from the scene and not from unset names.
        p.offenderBuff = "범죄자";
        p.murdererBuff = "살인자";
    };
    const std::size_t a = AddPlayer("Alice", "Warrior", marked);
    const std::size_t b = AddPlayer("Bob", "Warrior", marked);
    P(a).DealDamageAt(P(b), 1000, 0, 0, 0, 0);
    EXPECT_EQ(P(b).health(), 0);
    EXPECT_FALSE(P(a).IsOffender());
    EXPECT_FALSE(P(a).IsMurderer());
    EXPECT_EQ(P(a).pk(), 0);
}

TEST_F(PlayerAttributesTest, DeathCostsOnePercentOfTheLevelAndTellsTheOwner) {
    const std::size_t p = AddPlayer("Alice", "Warrior", [](Player& player) {
        player._experienceMax = {5000, 0};
        player.maxLevel = 5;
    });
    // The level is set before the experience because setExperience works against the current
    // level's requirement.
    P(p).setLevel(2);  // requirement 5050: loss nearest(50.5) = 50
    P(p).setExperience(120);
    DeathAccess::Die(P(p));
    EXPECT_EQ(P(p).experience(), 70);
    ASSERT_EQ(chat.lines.size(), 1u);
    EXPECT_EQ(chat.lines[0].first, "Alice");
    EXPECT_EQ(chat.lines[0].second, "사망했습니다. 경험치 -50 Exp.");

    P(p).setExperience(20);  // below the loss: 0, same level
    // The loss of about 50 exceeds the 20 held, so experience stops at 0 and the level is not
    // taken away.
    DeathAccess::Die(P(p));
    EXPECT_EQ(P(p).experience(), 0);
    EXPECT_EQ(P(p).level(), 2);
}

TEST_F(PlayerAttributesTest, GuildMatesNpcsAndTheOwnPetAreNoTargets) {
    const std::size_t a = AddPlayer("Alice");
    const std::size_t b = AddPlayer("Bob");
    const std::size_t c = AddPlayer("Carol");
    // Only Alice's member list is filled, so the refusal to attack Carol rests on the attacker's
    // own guild data.
    P(a).guild.members = std::vector<GuildMember>{GuildMember{"Carol"}};
    Monster& slime = MakeMonster();
    engine::GameObject& npcObject = engine::GameObject::Create("Shopkeeper");
    Npc& npc = npcObject.AddComponent<Npc>();
    npc._healthMax = {10, 0};
    engine::GameObject& petObject = engine::GameObject::Create("Pup");
    Pet& pet = petObject.AddComponent<Pet>();
    pet._healthMax = {10, 0};
    pet.setOwner(&P(a));
    Frame();
    // The npc and the pet are given health so that a refusal below cannot be put down to the
    // target being dead.
    npc.setHealth(10);
    pet.setHealth(10);
    EXPECT_TRUE(P(a).CanAttack(P(b)));
    EXPECT_TRUE(P(a).CanAttack(slime));
    EXPECT_TRUE(P(a).CanAttack(pet));  // not yet the active pet
    EXPECT_FALSE(P(a).CanAttack(P(c)));
    EXPECT_FALSE(P(a).CanAttack(npc));
    EXPECT_FALSE(P(a).CanAttack(P(a)));
    // Being the pet's owner is not enough to protect it; it must also be Alice's active pet. Bob
    // may still attack it.
    P(a).setActivePet(&pet);
    EXPECT_FALSE(P(a).CanAttack(pet));
    EXPECT_TRUE(P(b).CanAttack(pet));
    P(a).bFreezed = true;
    EXPECT_FALSE(P(a).CanAttack(P(b)));
    // Freezing is lifted again so that the last refusal is due to Bob's death alone.
    P(a).bFreezed = false;
    P(b).setHealth(0);
    EXPECT_FALSE(P(a).CanAttack(P(b)));
}

}  // namespace
}  // namespace zarvo::test
