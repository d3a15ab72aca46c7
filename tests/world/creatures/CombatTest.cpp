// Hits, freezes, the damage call and casting.
#include <gtest/gtest.h>

#include "tests/world/creatures/CreatureFixture.hpp"

namespace zarvo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts a player and a monster one unit apart with known health and no defense, so that a test
// changes only the values it is about and calls DealDamageAt directly.
class Combat : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        attacker = &Make<StandInPlayer>("Hero", 0, 0);
        target = &MakeMonster("Slime", 1, 0);
        // The maxima come before the health, because setHealth clamps to them. The attacker is
        // left at 50 of 100 so that healing by blood steal has room to show.
        attacker->_healthMax = {100, 0};
        target->_healthMax = {100, 0};
        Frames(1);
        attacker->setHealth(50);
        target->setHealth(100);
        target->_defense = {0, 0};
        // Drops whatever the first frame sent, so that calls[0] belongs to the test's first hit.
        network.calls.clear();
    }

    StandInPlayer* attacker = nullptr;
    Monster* target = nullptr;
};

TEST_F(Combat, HitArithmetic) {
    struct Case {
        const char* what;
        int amount, fire, defense;
        float fireRest, critical, bloodSteal;
        int dealt, healed;
        DamageType type;
        SkillType element;
    };
    // In the third row fire gives 20 x (1 - 0.5) = 10 and the physical part, 0 - 5, is raised to
    // 1, together 11. The second row doubles after that minimum: 1 x 2 = 2. In the fourth row no
    // fire is left after resistance, so the hit reports the Normal element.
    const Case cases[] = {
        {"defense leaves 1", 3, 0, 10, 0, 0, 0, 1, 0, DamageType::Normal, SkillType::Normal},
        {"a critical hit doubles", 3, 0, 10, 0, 2, 0, 2, 0, DamageType::Crit, SkillType::Normal},
        {"fire after resistance, defense on the physical part", 0, 20, 5, 0.5f, 0, 0, 11, 0, DamageType::Normal,
         SkillType::Fire},
        {"resistance above 1 gives no negative damage", 0, 20, 0, 3, 0, 0, 1, 0, DamageType::Normal, SkillType::Normal},
        {"blood steal 3.5 rounds to the even 4", 7, 0, 0, 0, 0, 0.5f, 7, 4, DamageType::Normal, SkillType::Normal},
        {"blood steal 2.5 rounds to the even 2", 5, 0, 0, 0, 0, 0.5f, 5, 2, DamageType::Normal, SkillType::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target->setHealth(100);
        attacker->setHealth(50);
        target->_defense = {c.defense, 0};
        target->_fire_rest = c.fireRest;
        // A chance of 2 makes the critical row certain instead of a matter of the roll.
        attacker->_criticalChance = {c.critical, 0};
        attacker->_blood_steal = c.bloodSteal;
        network.calls.clear();
        attacker->DealDamageAt(*target, c.amount, c.fire, 0, 0, 0);
        EXPECT_EQ(target->health(), 100 - c.dealt);
        EXPECT_EQ(attacker->health(), 50 + c.healed);
        // The assertion ends the test before calls[0] could be read from an empty vector.
        ASSERT_EQ(network.calls.size(), 1u);
        const auto& call = network.calls[0];
        EXPECT_EQ(call.hash, 0xe8235268u);
        EXPECT_EQ(call.channel, 1);
        // Nine bytes: the amount in one, then the damage type and the element in four each, lowest
        // byte first.
        EXPECT_EQ(call.arguments, (Bytes{static_cast<std::uint8_t>(c.dealt), static_cast<std::uint8_t>(c.type), 0, 0, 0,
                                         static_cast<std::uint8_t>(c.element), 0, 0, 0}));
    }
}

TEST_F(Combat, HealthNeverGoesBelowZero) {
    target->setHealth(3);
    attacker->DealDamageAt(*target, 10, 0, 0, 0, 0);
    EXPECT_EQ(target->health(), 0);
}

// Kept outside the test because the probe is a plain function and can capture nothing. The test
// clears it before use.
std::vector<std::int32_t> hookedAmounts;
void DealDamageAt_Probe(Entity&, std::int32_t amount) { hookedAmounts.push_back(amount); }

TEST_F(Combat, BlockedAndInvincibleHits) {
    // The method registry is shared by the whole process, so the flag keeps a repeated run from
    // registering the probe twice.
    static bool registered = false;
    if (!registered) engine::MethodRegistry::Register<Entity>().Method("DealDamageAt_Probe", &DealDamageAt_Probe);
    registered = true;
    hookedAmounts.clear();
    target->_blockChance = {2, 0};
    target->_defense = {5, 0};
    attacker->DealDamageAt(*target, 30, 0, 0, 0, 0);
    EXPECT_EQ(target->health(), 100);
    EXPECT_EQ(network.calls.back().arguments, (Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0}));  // 0, Block, Normal
    target->_blockChance = {0, 0};
    attacker->DealDamageAt(*target, 30, 0, 0, 0, 0);
    EXPECT_EQ(hookedAmounts, (std::vector<std::int32_t>{30, 25}));  // blocked: as passed; hit: after defense
    target->setHealth(100);

    // An earlier hit may already have set the target. Clearing it means that only the invincible
    // hit can satisfy the last check.
    target->setTarget(nullptr);
    target->invincible = true;
    attacker->DealDamageAt(*target, 30, 50, 0, 0, 0);
    EXPECT_EQ(target->health(), 100);
    EXPECT_EQ(network.calls.back().arguments, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0}));  // 0, Normal, Normal
    EXPECT_EQ(target->target(), attacker);                                          // it still aggroes
}

TEST_F(Combat, IceFreezesFromTheSpeedBeforeTheFirstHit) {
    auto* agent = target->Owner().GetComponent<DirectAgent>();
    agent->speed_ = 2;
    target->_ice_rest = 0.2f;
    attacker->DealDamageAt(*target, 0, 0, 0, 10, 0);
    EXPECT_TRUE(target->bFreezed);
    EXPECT_EQ(agent->speed(), 0);
    EXPECT_FLOAT_EQ(target->FrozenTimeEnd - static_cast<float>(engine::Time::GameTime()), 0.8f * 0.25f);
    // The freeze comes before the aggro: the frozen monster does not take the attacker.
    EXPECT_EQ(target->target(), nullptr);

    // The freeze lasts (1 - 0.2) x 0.25 = 0.2 s, so a usual frame of 0.25 s would step past its
    // end. With the first hit at 0 and the second at 0.125, the end moves from 0.2 to 0.325: still
    // frozen at 0.25, free at 0.375.
    Frames(1, 0.125);
    attacker->DealDamageAt(*target, 0, 0, 0, 10, 0);  // a second freeze keeps the speed of before the first
    Frames(1, 0.125);
    EXPECT_EQ(agent->speed(), 0);  // 0.2 s after the second hit is later than 0.125 s
    Frames(1, 0.125);
    EXPECT_FALSE(target->bFreezed);
    EXPECT_EQ(agent->speed(), 2);
}

TEST_F(Combat, IceShownAsAnotherElementNeverLeavesTheCreatureStopped) {
    auto* agent = target->Owner().GetComponent<DirectAgent>();
    agent->speed_ = 2;
    int fireShown = 0;
    for (int i = 0; i < 40; ++i) {
        target->setHealth(100);
        network.calls.clear();
        attacker->DealDamageAt(*target, 0, 10, 0, 100, 0);
        // Byte 5 is the lowest byte of the element, behind one byte of amount and four of damage
        // type.
        const bool shownIce = network.calls[0].arguments[5] == static_cast<std::uint8_t>(SkillType::Ice);
        fireShown += !shownIce;
        // A speed of 0 without the flag would be a creature stopped with no freeze left to end.
        EXPECT_EQ(agent->speed() == 0, target->bFreezed);
        EXPECT_EQ(target->bFreezed, shownIce);
        Frames(2);  // any freeze ends
        EXPECT_EQ(agent->speed(), 2);
    }
    // An equal chance gives about 20 of the 40 rounds to fire, so these bounds leave wide room for
    // the spread.
    EXPECT_GT(fireShown, 5);  // both elements come up, with equal chance
    EXPECT_LT(fireShown, 35);
}

TEST_F(Combat, CastSkillWithTooLittleManaAppliesNothing) {
    auto costly = std::make_unique<TargetDamageSkill>();
    costly->name = "Heavy Bite";
    costly->learnDefault = true;
    // The range of 5 covers the distance of 1, which leaves the mana cost as the reason for the
    // refusal.
    costly->castRange = {5, 0};
    costly->manaCosts = {500, 0};
    const ScriptableSkill& heavy = AddSkill(std::move(costly));
    target->SkillsAdd(Skill(heavy, 0));
    // SkillsAdd appends, so the new skill has the last index. currentSkill holds an index into the
    // skills, with -1 for none.
    target->setCurrentSkill(static_cast<std::int32_t>(target->skills().size() - 1));
    target->setTarget(attacker);
    target->CastSkill(target->skills().back());
    EXPECT_EQ(target->currentSkill(), -1);
    EXPECT_EQ(attacker->health(), 50);
}

TEST_F(Combat, ClientReactionShowsColourAndEveryKindRestoresIt) {
    network.client = true;
    // The list type is spelled out because the two pointers differ in type. The player's own
    // UpdateClient is empty, so its colour can come back only through the step it shares with
    // other entities.
    for (Entity* hit : std::initializer_list<Entity*>{target, attacker}) {
        hit->_ice_rest = 0;
        hit->RpcOnDamageReceived(5, DamageType::Normal, SkillType::Ice);
        EXPECT_FALSE(hit->animatorEnabled());
        EXPECT_TRUE(hit->bColorChanged);
        Frames(1);  // 0.25 s: the ice tint's time is over, the creature's client step restores it
        EXPECT_TRUE(hit->animatorEnabled());
        EXPECT_FALSE(hit->bColorChanged);
        EXPECT_EQ(hit->bodyColor(), Color{});
    }
}

}  // namespace
}  // namespace zarvo::test
