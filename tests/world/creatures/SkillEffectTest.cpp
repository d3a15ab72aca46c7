// Skill effects: projectile flight and hit, lifetimes, following auras.
#include <gtest/gtest.h>

#include "tests/world/creatures/CreatureFixture.hpp"
#include "world/effects/BuffSkillEffect.hpp"
#include "world/effects/OneTimeTargetSkillEffect.hpp"
#include "world/effects/ProjectileSkillEffect.hpp"

namespace zarvo::test {
namespace {

// The target stands at 10.5 so that a flight of one unit per step ends on a half step. Without
// defense and recovery, its lost health is the damage dealt and nothing else.
class SkillEffects : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        caster = &Make<StandInPlayer>("Mage", 0, 0);
        target = &MakeMonster("Slime", 10.5f, 0);
        target->_defense = {0, 0};
        target->_healthMax = {1000, 0};
        target->healthRecovery = false;
        Frames(1);
        target->setHealth(1000);
    }
    template <class T>
    T& Effect(const std::string& name, float x = 0) {
        // Caster and target are set before a frame can run, so the effect already has both at its
        // start.
        engine::GameObject& o = engine::GameObject::Create(name);
        o.SetPosition({x, 0, 0});
        T& e = o.AddComponent<T>();
        e.setCaster(caster);
        e.setTarget(target);
        return e;
    }
    // Whether the server destroyed the effect of that name (the object is freed at the frame's end).
    bool Gone(const std::string& name) const {
        // The list keeps its names for the whole test, so each effect in a test needs a name of
        // its own.
        return std::find(network.unspawned.begin(), network.unspawned.end(), name) != network.unspawned.end();
    }

    StandInPlayer* caster = nullptr;
    Monster* target = nullptr;
};

// The third argument is the longest step allowed. A nearer target is reached without overshooting;
// (3, 4) is 5 away, so a step of 5 lands on it and one of 2.5 gets halfway.
TEST(ProjectileSkillEffect, MoveTowardsArrivesExactly) {
    EXPECT_EQ(ProjectileSkillEffect::MoveTowards({0, 0}, {0.5f, 0}, 1), (engine::Vector2{0.5f, 0}));
    EXPECT_EQ(ProjectileSkillEffect::MoveTowards({0, 0}, {3, 4}, 5), (engine::Vector2{3, 4}));
    EXPECT_EQ(ProjectileSkillEffect::MoveTowards({0, 0}, {3, 4}, 2.5f), (engine::Vector2{1.5f, 2}));
    EXPECT_EQ(SkillEffect::kPhysicsStep, engine::Time::FixedDeltaTime());  // speed 1 is 50 units per second
}

TEST_F(SkillEffects, ProjectileArrivesOnItsEleventhStepAndHitsByElement) {
    caster->_fire_attack = 5;
    auto& fireball = Effect<ProjectileSkillEffect>("Fireball");
    fireball.damage = 30;
    fireball.skillType = SkillType::Fire;
    target->_fire_rest = 0;
    // A far end time keeps the lifetime from cutting the flight short.
    fireball.endTime = 1e9f;                                       // stepped by hand here, without its start
    for (int step = 1; step <= 10; ++step) fireball.FlightStep();  // the first is the step at its start
    EXPECT_FALSE(Gone("Fireball"));
    EXPECT_EQ(target->health(), 1000);
    // Ten steps brought it to x = 10, and the eleventh covers the last 0.5 and hits. The fire part
    // is the projectile's 30 plus the caster's 5, which leaves 1000 - 36 = 964.
    fireball.FlightStep();
    EXPECT_TRUE(Gone("Fireball"));
    EXPECT_EQ(target->health(), 1000 - (1 + 35));  // amount 0 (1 after defense), fire 35
    Frames(1);

    // Starting at 10 it is half a unit away, so a single frame is enough for start and hit.
    auto& bolt = Effect<ProjectileSkillEffect>("Bolt", 10);
    bolt.damage = 4;
    caster->_damage = {6, 0};
    caster->_fire_attack = 0;
    Frames(1);
    EXPECT_EQ(target->health(), 964 - 10);  // Normal: the caster's damage plus the projectile's
}

TEST_F(SkillEffects, ProjectileLifetimeAndVanishingEnds) {
    // The target walks away while the projectile crawls, so the lifetime and not an arrival must
    // end the flight, somewhere between 1.75 s and 2.5 s. The untouched health confirms that there
    // was no hit.
    target->Owner().GetComponent<DirectAgent>()->SetDestination({1000, 0});
    auto& slow = Effect<ProjectileSkillEffect>("Slow");
    slow.speed = 0.01f;
    Frames(7);  // 1.75 s after its start
    EXPECT_FALSE(Gone("Slow"));
    Frames(3);
    EXPECT_TRUE(Gone("Slow"));
    EXPECT_EQ(target->health(), 1000);

    Effect<ProjectileSkillEffect>("Orphan", 10);
    target->setHealth(0);  // a dead target takes no damage on arrival
    Frames(1);
    EXPECT_TRUE(Gone("Orphan"));
}

TEST_F(SkillEffects, Lifetimes) {
    Effect<OneTimeTargetSkillEffect>("Heal Flash");
    auto& wall = Effect<BuffSkillEffect>("FireWall Effect");
    wall.FollowTarget = false;
    Frames(1);
    // Even an effect that does not follow is placed by its target once, at its start: half a unit
    // below the centre of the bounds.
    EXPECT_NEAR(wall.Owner().Position().y, target->Bounds().Center().y - 0.5f, 1e-5);
    Frames(5);  // 1.25 s after the start
    EXPECT_TRUE(Gone("Heal Flash"));
    EXPECT_FALSE(Gone("FireWall Effect"));
    // Now 3.25 s after the start: the wall outlives the flash but ends by itself too.
    Frames(8);
    EXPECT_TRUE(Gone("FireWall Effect"));
}

// The aura watches the remaining time of its buff, which can normally just fall. After two frames
// about 4.5 of the 5 s are left; the refresh puts it back to 5, and this rise tells the aura that
// a new cast has replaced its own.
TEST_F(SkillEffects, FollowingAuraEndsWhenItsBuffIsRefreshed) {
    auto buff = std::make_unique<BuffSkill>();
    buff->name = "Haste";
    buff->buffTime = {5, 0};
    const BuffSkill& haste = AddSkill(std::move(buff));
    target->AddOrRefreshBuff(Buff(haste, 1, Entity::NetworkNow()));
    auto& aura = Effect<BuffSkillEffect>("Haste Aura");
    aura.setBuffName("Haste");
    Frames(2);
    EXPECT_FALSE(Gone("Haste Aura"));
    EXPECT_NEAR(aura.Owner().Position().x, target->Bounds().Center().x, 1e-5);
    target->AddOrRefreshBuff(Buff(haste, 1, Entity::NetworkNow()));  // its remaining time grew
    Frames(1);
    EXPECT_TRUE(Gone("Haste Aura"));

    // Started after the refresh, this aura takes the renewed time as its own and lives on, until
    // the buff itself is removed.
    auto& next = Effect<BuffSkillEffect>("Second Aura");
    next.setBuffName("Haste");
    Frames(1);
    EXPECT_FALSE(Gone("Second Aura"));
    target->BuffsClear();
    Frames(1);
    EXPECT_TRUE(Gone("Second Aura"));
}

}  // namespace
}  // namespace zarvo::test
