// The sample world's maps load with their creatures, and a monster of the field fights,
// dies and drops loot with the content's own templates.
#include <gtest/gtest.h>

#include "framework/hub/RegisterFrameworkComponents.hpp"
#include "framework/master/RegisterMasterComponents.hpp"
#include "player/RegisterPlayerComponents.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "replication/RegisterReplicationComponents.hpp"
#include "screens/RegisterScreensComponents.hpp"
#include "tests/world/creatures/CreatureFixture.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/Npc.hpp"
#include "world/drops/GroundDrop.hpp"
#include "ui/RegisterUiComponents.hpp"
#include "zones/RegisterZonesComponents.hpp"

namespace zarvo::test {
namespace {

// Runs the creature tests on real maps. The component types must be registered before a test calls
// LoadScene, which builds the map's objects from them, and the content's dictionaries go in after
// the base fixture's set-up so that they are the ones in force.
class SampleWorld : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        RegisterWorldComponents();
        RegisterPresentationComponents();  // the templates' sprites and views
        // The maps also hold the network manager, the room and the networked state.
        RegisterFrameworkComponents();
        RegisterMasterComponents();
        RegisterReplicationComponents();
        RegisterZonesComponents();
        RegisterPortalComponents();  // the maps hold portals
        RegisterScreensComponents();  // and the HUD canvas
        RegisterUiComponents();
        // The content's own templates, not the test's.
        ScriptableSkill::SetDict(ScriptableSkill::LoadFrom(ScriptableSkill::Folder));
        ScriptableItem::SetDict(ScriptableItem::LoadFrom(ScriptableItem::Folder));
    }
};

// First the fight, then the death: the hero is placed in reach and left to the slime's own
// behaviour, with no call that starts an attack.
TEST_F(SampleWorld, FieldMonstersFightDieAndDrop) {
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadScene("Field", &error)) << error;
    Frames(1);
    auto monsters = engine::SceneManager::FindObjectsOfType<Monster>();
    // An ASSERT rather than an EXPECT, because front() below must not be called on an empty list.
    ASSERT_GE(monsters.size(), 10u);
    for (Monster* m : monsters) {
        ASSERT_EQ(m->skills().size(), 1u) << m->Name();
        EXPECT_EQ(m->health(), m->healthMax());
    }
    Monster& slime = *monsters.front();
    StandInPlayer& hero = Make<StandInPlayer>("Hero", slime.Position2D().x + 0.6f, slime.Position2D().y, true);
    hero.Owner().SetTag("Player");
    // The large health lets the hero outlast the fight, and without recovery the damage cannot be
    // healed away before it is checked.
    hero._healthMax = {10000, 0};
    hero.healthRecovery = false;
    Frames(1);
    hero.setHealth(10000);
    Frames(12);  // the aggro area reports the hero, the slime casts and hits
    EXPECT_EQ(slime.target(), &hero);
    EXPECT_LT(hero.health(), 10000);

    network.calls.clear();
    // A fixed seed makes the random rolls of the loot the same on each run.
    random.Seed(3);
    slime.lootGoldMin = 5;
    slime.lootGoldMax = 6;
    // With each chance at 1 the number of drops is certain: one for the gold and one per entry of
    // dropChances, so three entries would give four drops.
    slime.goldDropChance = 1;
    for (auto& chance : slime.dropChances) chance.probability = 1;
    slime.setHealth(0);
    Frames(1);
    EXPECT_EQ(slime.state(), "DEAD");
    const auto drops = engine::SceneManager::FindObjectsOfType<GroundDrop>();
    EXPECT_EQ(drops.size(), 1 + slime.dropChances.size());
    // Loading the content, fighting and dropping must also leave no complaint in the log, which
    // the counts above would not reveal.
    EXPECT_FALSE(Logged("missing"));
    EXPECT_FALSE(Logged("cannot"));
}

// Forces one walk and follows it to its end, checking that the slime really moved and that it kept
// to its range.
TEST_F(SampleWorld, MonstersWanderOnTheNavigationMesh) {
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadScene("Field", &error)) << error;
    Frames(1);
    Monster& slime = *engine::SceneManager::FindObjectsOfType<Monster>().front();
    // A value this far above 1 leaves nothing to chance at the next roll.
    slime.moveProbability = 1000;  // wanders at its next idle step
    Frames(1);
    ASSERT_EQ(slime.state(), "MOVING");
    const engine::Vector2 from = slime.Position2D();
    // Back to 0 so that no second walk starts once this one has ended.
    slime.moveProbability = 0;
    bool backToIdle = false;
    // Stops at the first idle state. The bound of 40 frames, 10 s, turns a walk that does not end
    // into a failed check instead of an endless loop.
    for (int i = 0; i < 40 && !backToIdle; ++i) {
        Frames(1);
        backToIdle = slime.state() == "IDLE";
    }
    EXPECT_TRUE(backToIdle);
    EXPECT_GT((slime.Position2D() - from).Magnitude(), 0.1f);
    // The range is measured from startPosition, the centre of the wandering, not from where this
    // walk was first seen; 0.5 is tolerance.
    EXPECT_LE((slime.Position2D() - slime.startPosition).Magnitude(), slime.moveDistance + 0.5f);
}

TEST_F(SampleWorld, VillageNpcsOfferTheirServices) {
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadScene("Village", &error)) << error;
    Frames(2);
    int teleports = 0, guilds = 0, revives = 0, quests = 0;
    for (Npc* npc : engine::SceneManager::FindObjectsOfType<Npc>()) {
        EXPECT_EQ(npc->state(), "IDLE");
        EXPECT_FALSE(npc->welcome.empty());
        // Each offer adds 0 or 1, so the sums count NPCs, and an NPC with several services counts
        // in several sums.
        teleports += npc->OffersSceneTeleport();
        guilds += npc->offersGuildManagement;
        revives += npc->offersPetRevive;
        quests += !npc->quests.empty();
    }
    // The teleport must be unique in the village; of the other services there may be more than
    // one.
    EXPECT_EQ(teleports, 1);
    EXPECT_GE(guilds, 1);
    EXPECT_GE(revives, 1);
    EXPECT_GE(quests, 1);
}

}  // namespace
}  // namespace zarvo::test
