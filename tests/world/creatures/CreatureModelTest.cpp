// The creature model: level tables, stats with buffs, clamping, geometry, gating and
// regeneration, and the wire form of its synchronised fields.
#include <gtest/gtest.h>

#include "engine/net/NetworkWriter.hpp"
#include "tests/world/creatures/CreatureFixture.hpp"
#include "world/drops/DropCoin.hpp"
#include "world/drops/DropItem.hpp"

namespace zarvo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(LevelBased, ExperienceCurveAndLevelClamp) {
    const std::pair<int, std::int64_t> curve[] = {
        {1, 0},     {2, 50},     {3, 162},       {4, 366}, {5, 695},
        {10, 5296}, {20, 40899}, {100, 2598120}, {0, 0},   {-3, 0}};  // below 1 reads as level 1
    for (auto [level, expected] : curve) EXPECT_EQ(LevelBasedLong{}.Get(level), expected) << "level " << level;
    // The curve is added to the base and the second number has no effect: 100 + 0 at level 1 and
    // 100 + 50 at level 2.
    const LevelBasedLong based{100, 999};
    EXPECT_EQ(based.Get(1), 100);
    EXPECT_EQ(based.Get(2), 150);

    // The value is the base plus the step for each level above 1: 100 + 15 x 9 = 235. In the
    // overflow case 2147483647 + 1 wraps to the smallest 32-bit integer, which is written as a
    // subtraction because 2147483648 does not fit an int.
    EXPECT_EQ((LevelBasedInt{100, 15}.Get(10)), 235);
    EXPECT_EQ((LevelBasedInt{100, 15}.Get(0)), 100);
    // 64-bit arithmetic truncated to 32 bits, never a signed overflow.
    EXPECT_EQ((LevelBasedInt{2147483647, 1}.Get(2)), -2147483647 - 1);
    EXPECT_FLOAT_EQ((LevelBasedFloat{0.5f, 0.25f}.Get(3)), 1.0f);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class CreatureModel : public CreatureTest {};

TEST_F(CreatureModel, StatsSumBuffsAndClampHealth) {
    auto shield = std::make_unique<BuffSkill>();
    shield->name = "Stone Skin";
    shield->buffsHealthMax = {50, 10};
    shield->buffsDefense = {3, 0};
    shield->buffsHealthPercentPerSecond = {0.125f, 0};
    const BuffSkill& buff = AddSkill(std::move(shield));

    Monster& m = MakeMonster();
    m._healthMax = {100, 15};
    // The level has to be set before the health, because the maximum that clamps it is 100 + 15 x
    // 9 = 235.
    m.setLevel(10);
    EXPECT_EQ(m.healthMax(), 235);
    m.setHealth(-5);
    EXPECT_EQ(m.health(), 0);
    m.setHealth(1000);
    EXPECT_EQ(m.health(), 235);

    // At buff level 2 the health bonus is 50 + 10 = 60, so the maximum becomes 235 + 60 = 295. The
    // defense of 4 is the monster's own 1 plus 3.
    m.AddOrRefreshBuff(Buff(buff, 2, 0));
    EXPECT_EQ(m.healthMax(), 295);
    EXPECT_EQ(m.defense(), 4);
    EXPECT_EQ(m.healthRecoveryRate(), 1 + 37);  // 0.125 x 295 = 36.875 rounds to 37
    m.AddOrRefreshBuff(Buff(buff, 1, 0));       // refreshed in place, not added
    EXPECT_EQ(m.buffs().size(), 1u);
    m.BuffsClear();
    EXPECT_EQ(m.health(), 235);  // a stored health above a lowered maximum reads as the maximum

    // A plain division would give 0 / 0, which is not a number and equals nothing. A maximum of 0
    // has to read as 0 percent.
    m._healthMax = {0, 0};
    EXPECT_EQ(m.HealthPercent(), 0.0f);
}

TEST(Entity, OrthonormalVector2) {
    const engine::Vector2 up{0, 1}, down{0, -1}, left{-1, 0}, right{1, 0}, fallback{7, 7};
    // The larger component does not simply win: (0.8, 0.6) still gives up, while (0.9, 0.3) gives
    // right. The zero vector has no direction and returns the fallback.
    const std::pair<engine::Vector2, engine::Vector2> cases[] = {
        {{0.6f, 0.8f}, up}, {{0.8f, 0.6f}, up}, {{0.9f, 0.3f}, right},
        {{-1, 0.5f}, left}, {{0, -1}, down},    {{0, 0}, fallback},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(Entity::OrthonormalVector2(v, fallback), expected) << v.x << "," << v.y;
}

TEST_F(CreatureModel, UnobservedCreatureRegeneratesButRunsNoStateMachine) {
    // Zero observers is the condition under test. Left at none, the state machine would run.
    network.observers = 0;
    Monster& m = MakeMonster();
    m._healthRecoveryRate = {2, 0};
    // This frame starts the creature. Three more frames make 0.75 s and the fourth completes the
    // second, when 50 + 2 = 52.
    Frames(1);
    m.setHealth(50);
    m.SetState("NOT A STATE");  // a running state machine would log it and go back to IDLE
    Frames(3);
    EXPECT_EQ(m.health(), 50);  // the first regeneration comes 1 s after the start
    Frames(1);
    EXPECT_EQ(m.health(), 52);
    EXPECT_EQ(m.state(), "NOT A STATE");
    m.setHealth(0);
    // Twenty frames are 5 s, long enough for five regenerations if health 0 did not stop them.
    Frames(20);
    EXPECT_EQ(m.health(), 0);  // nothing regenerates at health 0

    // The invalid state has been waiting since the creature was unobserved, so one observed frame
    // is enough to log it.
    network.observers = 1;
    Frames(1);
    EXPECT_TRUE(Logged("invalid state:NOT A STATE"));
}

TEST_F(CreatureModel, CreatureStartedWithHealthZeroIsDead) {
    StandInPlayer& p = Make<StandInPlayer>("Ghost", 0, 0);
    // Set before the first frame, since the starting health decides the state. The player's own
    // step only returns the state it is in, so DEAD must come from the start or the shared part.
    p.setHealth(0);
    Frames(1);
    EXPECT_EQ(p.state(), "DEAD");
}

TEST_F(CreatureModel, HiddenTargetIsDropped) {
    Monster& m = MakeMonster();
    StandInPlayer& p = Make<StandInPlayer>("Hero", 0.5f, 0);
    // The target is alive and half a unit away, which leaves hiding as the reason to drop it.
    p.setHealth(100);
    Frames(1);
    m.setTarget(&p);
    p.Hide();
    Frames(1);
    EXPECT_EQ(m.target(), nullptr);
}

TEST_F(CreatureModel, MonsterHealthUpdateIsTheEntityPart) {
    Monster& m = MakeMonster();
    m._healthMax = {200, 0};
    m.setHealth(120);
    // Clears the bits marked so far, so that the mask shows only what the following calls change.
    m.syncMask().Clear();
    m.setHealth(120);
    EXPECT_EQ(m.syncMask().Bits(), 0u);  // an equal value marks nothing
    m.setHealth(95);
    engine::NetworkWriter update;
    EXPECT_TRUE(WriteSyncUpdate<Entity>(m, Entity::SyncFields(), m.syncMask().Bits(), update));
    // First the mask of changed fields, 0x08 for _health, then the value: 95 is 0x5F.
    EXPECT_EQ(update.Bytes(), (Bytes{0x08, 0x5F}));

    engine::NetworkWriter nothing;
    EXPECT_FALSE(WriteSyncUpdate<Entity>(m, Entity::SyncFields(), 0, nothing));
    // Even an update without changes writes its mask byte, so the reader still finds one. The
    // return value tells that no field followed.
    EXPECT_EQ(nothing.Bytes(), (Bytes{0x00}));

    // Bits in declaration order, as the replication layer numbers them.
    const std::pair<const char*, std::uint32_t> bits[] = {
        {"_state", 0x1},         {"_target", 0x2},     {"level", 0x4},   {"_health", 0x8},
        {"_mana", 0x10},         {"_golddrop", 0x20},  {"skills", 0x40}, {"buffs", 0x80},
        {"currentSkill", 0x100}, {"inventory", 0x200}, {"_gold", 0x400}, {"pk", 0x800},
    };
    // The loop indexes both lists by one counter, so differing sizes must end the test here. Bit i
    // is 1 shifted left by i, and a field inserted in the middle would renumber those after it.
    ASSERT_EQ(Entity::SyncFields().size(), std::size(bits));
    for (std::size_t i = 0; i < std::size(bits); ++i) {
        EXPECT_EQ(Entity::SyncFields()[i].name, bits[i].first);
        EXPECT_EQ(Entity::SyncFields()[i].bit, bits[i].second);
    }
}

TEST_F(CreatureModel, CurrentSkillNoneTakesFiveBytesInTheFirstState) {
    Monster& m = MakeMonster();
    m.setGolddrop(3);  // clamped to 1
    engine::NetworkWriter first;
    // The first state carries every field in order and no mask. No frame has run, so the monster
    // is still IDLE and has not learned the skill that MakeMonster names.
    WriteSyncFirstState<Entity>(m, Entity::SyncFields(), first);
    // Small whole numbers take one byte. As an unsigned value -1 is 0xFFFFFFFF, so it needs the
    // marker 0xFB and four bytes. The float 1.0 is written lowest byte first.
    const Bytes expected = {0x04, 0x00, 'I',  'D',  'L',  'E',  // _state
                            0x00,                               // _target: none
                            0x01,                               // level
                            0x01, 0x01,                         // _health, _mana
                            0x00, 0x00, 0x80, 0x3F,             // _golddrop 1.0
                            0x00, 0x00, 0x00, 0x00,             // skills, buffs: empty lists
                            0xFB, 0xFF, 0xFF, 0xFF, 0xFF,       // currentSkill -1
                            0x00, 0x00,                         // inventory: empty list
                            0x00,                               // _gold
                            0x00};                              // pk
    EXPECT_EQ(first.Bytes(), expected);
}

TEST_F(CreatureModel, DropUpdates) {
    engine::GameObject& o = engine::GameObject::Create("Coin");
    DropCoin& coin = o.AddComponent<DropCoin>();
    engine::NetworkWriter unchanged;
    WriteSyncUpdate<DropCoin>(coin, DropCoin::SyncFields(), coin.syncMask().Bits(), unchanged);
    EXPECT_EQ(unchanged.Bytes(), (Bytes{0x00}));
    coin.setGold(300);
    engine::NetworkWriter gold;
    WriteSyncUpdate<DropCoin>(coin, DropCoin::SyncFields(), coin.syncMask().Bits(), gold);
    // 300 is too large for the one-byte form: 0xF1 starts the two-byte form and 0x3C is 60, which
    // is 300 - 240.
    EXPECT_EQ(gold.Bytes(), (Bytes{0x01, 0xF1, 0x3C}));

    DropItem& item = engine::GameObject::Create("Item").AddComponent<DropItem>();
    item.setItemName("ab");
    item.setMagicId(5);
    engine::NetworkWriter both;
    WriteSyncUpdate<DropItem>(item, DropItem::SyncFields(), item.syncMask().Bits(), both);
    // The mask 0x03 joins the bits of both fields. The string has a length of two bytes before its
    // text, and the id 5 comes last.
    EXPECT_EQ(both.Bytes(), (Bytes{0x03, 0x02, 0x00, 'a', 'b', 0x05}));
}

}  // namespace
}  // namespace zarvo::test
