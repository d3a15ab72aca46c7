// The skill kinds against creatures: area skills count each creature once, the area damage
// spares the caster and what it may not attack, and buff targets are corrected.
#include <gtest/gtest.h>

#include "engine/physics2d/CircleCollider2D.hpp"
#include "tests/world/creatures/CreatureFixture.hpp"
#include "world/creatures/SkillActions.hpp"
#include "world/skills/AreaHealSkill.hpp"
#include "world/skills/TargetAreaDamageSkill.hpp"
#include "world/skills/TargetBuffSkill.hpp"

namespace zarvo::test {
namespace {

// Players get plain numbers, no defense and a damage of 10, so that each expected health can be
// worked out by hand.
class SkillKindsTest : public CreatureTest {
protected:
    StandInPlayer& Player(const std::string& name, float x, float y) {
        auto& p = Make<StandInPlayer>(name, x, y, true);
        p._healthMax = {100, 0};
        p._defense = {0, 0};
        p._damage = {10, 0};
        return p;
    }
    // Call this after all creatures of the test are made, as it sets those that exist at that
    // moment. Half of a player's 100 health leaves room to see both damage and healing.
    void Start() {
        Frames(1);
        for (auto* e : engine::SceneManager::FindObjectsOfType<Entity>()) {
            e->setHealth(50);
            e->setMana(50);
        }
    }
};

// The loss of 15 is the caster's 10 plus the skill's 5. Counting the victim once per collider
// would take 30 and leave 20.
TEST_F(SkillKindsTest, AreaDamageSparesTheCasterAndHitsEachVictimOnce) {
    auto& caster = Player("Hero", 0, 0);
    auto& victim = Player("Rival", 1.5f, 0);
    // A second collider on the victim: still one victim.
    victim.Owner().AddComponent<engine::CircleCollider2D>().radius = 0.5f;
    auto& far = Player("Far", 9, 0);
    Start();

    TargetAreaDamageSkill quake;
    quake.name = "Quake";
    // The range of 3 takes in the rival at 1.5 and leaves out the player at 9.
    quake.castRange = {3, 0};
    quake.buffsDamage = {5, 0};
    quake.targets = {true, true, false};  // a player target stays; the caster in the circle is never hit
    caster.setTarget(&victim);
    // CheckTarget comes before Apply because it may replace the caster's target; here it has to
    // leave it alone.
    ASSERT_TRUE(SkillActions::CheckTarget(quake, caster));
    EXPECT_EQ(caster.target(), &victim);
    SkillActions::Apply(quake, caster, 1);
    EXPECT_EQ(caster.health(), 50);
    EXPECT_EQ(victim.health(), 50 - 15);
    EXPECT_EQ(far.health(), 50);
}

TEST_F(SkillKindsTest, AreaHealHealsEachCreatureOfTheCastersClassOnce) {
    auto& healer = Player("Healer", 0, 0);
    // A second collider on the healer: healing per collider would give 64 instead of 57.
    healer.Owner().AddComponent<engine::CircleCollider2D>().radius = 0.5f;
    auto& friendly = Player("Friend", 1, 0);
    auto& slime = MakeMonster("Slime", -1, 0);
    // With a body and a collider the slime can be found by the area search. Its unchanged health
    // then shows that its class excluded it, not that it was overlooked.
    slime.Owner().AddComponent<engine::Rigidbody2D>();
    slime.Owner().AddComponent<engine::BoxCollider2D>().size = {1, 1};
    Start();

    AreaHealSkill rain;
    rain.castRange = {3, 0};
    rain.healsHealth = {7, 0};
    rain.healsMana = {2, 0};
    ASSERT_TRUE(SkillActions::CheckTarget(rain, healer));
    SkillActions::Apply(rain, healer, 1);
    EXPECT_EQ(healer.health(), 57);
    EXPECT_EQ(healer.mana(), 52);
    EXPECT_EQ(friendly.health(), 57);
    EXPECT_EQ(slime.health(), 50);
}

// Three settings of the same buff aimed at another player: redirected to the caster, refused with
// the target cleared, and finally allowed as aimed.
TEST_F(SkillKindsTest, ABuffOnAnotherPlayerFallsBackToTheCasterOrToNothing) {
    auto& caster = Player("Hero", 0, 0);
    auto& other = Player("Friend", 1, 0);
    Start();
    auto shield = std::make_unique<TargetBuffSkill>();
    shield->name = "Shield";
    shield->buffsDefense = {5, 0};
    shield->castRange = {2, 0};
    const TargetBuffSkill& skill = AddSkill(std::move(shield));

    caster.setTarget(&other);
    ASSERT_TRUE(SkillActions::CheckTarget(skill, caster));  // canBuffOthers off: the caster buffs itself
    EXPECT_EQ(caster.target(), &caster);
    // Apply works on the corrected target, so the buff ends up on the caster although the friend
    // was chosen.
    SkillActions::Apply(skill, caster, 1);
    EXPECT_EQ(caster.buffs().size(), 1u);
    EXPECT_TRUE(other.buffs().empty());

    // A copy, so that changing its targets leaves the skill held by the dictionary as it is.
    TargetBuffSkill selfless = skill;
    // With these flags off there is nobody left to fall back on, not even the caster.
    selfless.targets = {false, false, false};
    caster.setTarget(&other);
    EXPECT_FALSE(SkillActions::CheckTarget(selfless, caster));
    EXPECT_EQ(caster.target(), nullptr);

    selfless.targets.canBuffOthers = true;
    caster.setTarget(&other);
    ASSERT_TRUE(SkillActions::CheckTarget(selfless, caster));
    EXPECT_EQ(caster.target(), &other);
    engine::Vector2 destination;
    // The friend is 1 away and the cast range is 2, so no walk is needed first.
    EXPECT_TRUE(SkillActions::CheckDistance(selfless, caster, 1, destination));
}

}  // namespace
}  // namespace zarvo::test
