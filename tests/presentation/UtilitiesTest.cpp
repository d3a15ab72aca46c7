// The small sprite utilities, the autotile masks and the pooled sound player.
#include "engine/audio/AudioSource.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Animator.hpp"
#include "presentation/Auto_Tile_Base.hpp"
#include "presentation/CustomOutline.hpp"
#include "presentation/FourDirectionAnimation.hpp"
#include "presentation/Mob.hpp"
#include "presentation/OrderInLayer_Moving.hpp"
#include "presentation/Sound.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using namespace zarvo;

class UtilitiesTest : public PresentationTest {};

TEST_F(UtilitiesTest, SortingOrderAndDirectionFollowTheTable) {
    // A larger input gives a smaller order, at a thousand steps per unit: 1.2345 gives -1234.5,
    // whose fraction is dropped, and -0.5 gives 500.
    EXPECT_EQ(OrderInLayer_Moving::OrderFor(1.2345f), -1234);
    EXPECT_EQ(OrderInLayer_Moving::OrderFor(-0.5f), 500);
    auto& animator = GameObject::Create("Walker").AddComponent<Animator>();
    struct Case {
        float h, v;
        bool moving;
        int direction;
    };
    // The rows share one animator and run in order. Equal inputs of 1 and 1 go to direction 4,
    // while a small h of 0.2 loses to a v of 1. The last row has no input and still expects the 1
    // set by the row before it.
    for (Case c : {Case{1, 1, true, 4}, {0, -1, true, 3}, {-1, 0.5f, true, 2}, {0.2f, 1, true, 1}, {0, 0, false, 1}}) {
        FourDirectionAnimation(c.h, c.v, animator);
        EXPECT_EQ(animator.GetBool("IsMoving"), c.moving) << c.h << "," << c.v;
        EXPECT_EQ(animator.GetInteger("Direction"), c.direction) << c.h << "," << c.v;
    }
}

TEST_F(UtilitiesTest, MobLoadsItsSkinSheetOnlyWhenThePathChanges) {
    auto& o = GameObject::Create("Mob");
    o.AddComponent<engine::Image>().sprite = SpriteLibrary::Find("sprites/slime.json", "slime_idle_0");
    o.AddComponent<Animator>().SetControllerPath("animations/Slime.json");
    auto& mob = o.AddComponent<Mob>();
    mob.Skin = "B";
    // Three frames with the same skin may add a single load, so a reload in each frame would show
    // up in the count.
    Frames(3, 0.1);
    EXPECT_EQ(mob._path, "Mob/SlimeB");
    EXPECT_EQ(mob.loads, 2) << "the default skin at creation, then B once";
    mob.Skin = "C";
    Frames(2, 0.1);
    EXPECT_EQ(mob.loads, 3);
}

TEST_F(UtilitiesTest, OutlineDrawsEightShadowsUnderTheGraphicAndColoursTheGlint) {
    auto& outline = GameObject::Create("Label").AddComponent<CustomOutline>();
    outline.glintEffect = true;
    outline.glintVertex = 0;
    outline.glintWidth = 1;
    outline.glintColor = Color::Red();
    // Twelve vertices are two groups of six. Giving each its index as x makes it possible to tell
    // the unmoved graphic from its shifted copies.
    std::vector<UIVertex> verts(12);
    for (std::size_t i = 0; i < verts.size(); ++i) verts[i].position = {static_cast<float>(i), 0};
    outline.ModifyMesh(verts);
    // Eight shadow copies and the graphic itself make nine sets of 12, 108 vertices in all.
    ASSERT_EQ(verts.size(), 12u * 9);
    const std::size_t last = 12 * 8;  // the graphic itself, drawn last
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(verts[last + i].position.x, static_cast<float>(i));
        // The glint covers its vertex and one neighbour on either side, wrapping within each group
        // of six: vertex 0 with width 1 colours 5, 0 and 1, so indices 0, 1, 5, 6, 7 and 11 here.
        const bool glint = i % 6 == 5 || i % 6 == 0 || i % 6 == 1;
        EXPECT_EQ(verts[last + i].color == Color::Red(), glint) << i;
    }
    // Vertex 0 lies at the origin, so its shadow positions are the offsets themselves. They show a
    // distance d of 3, and the last shadow is 1.5 times that, 4.5, along y.
    EXPECT_EQ(verts[0].position, (Vector2{3, 3})) << "first shadow at (d, d)";
    EXPECT_EQ(verts[12 * 7].position, (Vector2{0, -4.5f})) << "last shadow at (0, -1.5 d)";
}

TEST_F(UtilitiesTest, AutotileMasksFollowTheirKindsRules) {
    auto& map = GameObject::Create("Map").AddComponent<Tilemap>();
    auto water = std::make_shared<A1_Water_Tile>(1);
    auto fallOther = std::make_shared<A1_WaterFall_Tile>(2);
    map.SetTile({0, 0}, water);
    map.SetTile({1, 0}, fallOther);
    EXPECT_EQ(water->Compute_Neighbours({0, 0}, map), 8) << "any waterfall counts for the base rule";

    auto fall = std::make_shared<A1_WaterFall_Tile>(5);
    map.ClearAllTiles();
    // The tile has neighbours on all four sides, yet the mask is the same 24 that the row of A3
    // tiles below gets from left and right alone. Tiles above and below add nothing.
    for (int x = -1; x <= 1; ++x) map.SetTile({x, 0}, fall);
    map.SetTile({0, 1}, fall);
    map.SetTile({0, -1}, fall);
    EXPECT_EQ(fall->Compute_Neighbours({0, 0}, map), 24);

    auto column = std::make_shared<A3_Tile>(9);
    map.ClearAllTiles();
    for (int x = -1; x <= 1; ++x) map.SetTile({x, 0}, column);
    EXPECT_EQ(column->Compute_Neighbours({0, 0}, map), 24);
    EXPECT_NE(A5_Tile().id_tile_type, A5_Tile().id_tile_type) << "new stamps are random";
}

TEST_F(UtilitiesTest, PooledSoundKeysLoopsGrowsThePoolAndFadesOut) {
    auto& sound = *Vexa::Sound::Instance();
    // This frame also puts the clock at 0.25, which appears in the loop key checked below.
    Frames(1, 0.25);  // its first frame makes the five sources
    ASSERT_EQ(sound.audioPool.size(), 5u);
    auto clip = AudioClip::Silent("village", 3);
    sound.SetSfxVolume(0.5f);
    // The effect volume is 0.5 here, so the source is returned but stays at 0 whatever volume was
    // asked for.
    EXPECT_EQ(sound.PlayOnce(clip, 0.8f)->Volume(), 0) << "only exactly 1 lets the volume through";
    sound.SetBgmVolume(1);
    const std::string first = sound.PlayLoop(clip, 0.4f, 0);
    const std::string second = sound.PlayLoop(clip, 0.4f, 0);
    // Both loops start from the same clip at the same time, so the key needs more than name and
    // time to stay unique.
    EXPECT_NE(first, second);
    EXPECT_TRUE(sound.IsPlayLoop(first) && sound.IsPlayLoop(second));
    EXPECT_EQ(first, "village0.25");
    // These two bring it to four loops, which with the one-shot fill the five sources without
    // growing the pool.
    sound.PlayLoop(clip, 0.4f, 0);
    sound.PlayLoop(clip, 0.4f, 0);
    EXPECT_EQ(sound.audioPool.size(), 5u);
    sound.PlayLoop(clip, 0.4f, 0);  // five loops and the one-shot: a sixth source
    EXPECT_EQ(sound.audioPool.size(), 6u);
    EXPECT_EQ(sound.PlayLoop(nullptr, 1, 0), "");
    EXPECT_TRUE(Logged("Sound : PlayLoop : clip not found"));

    // The source is kept before the stop, because the loop's entry leaves the list when the fade
    // ends and front() would then be another loop.
    AudioSource* src = sound.loopSounds.front().audioSrc;
    sound.StopLoop(first, 0.5f);
    Frames(1, 0.25);
    // The fade is linear: 0.25 s of 0.5 s leaves half of 0.4. Two more frames carry it past the
    // end, where the loop is dropped and its source stops.
    EXPECT_NEAR(src->Volume(), 0.2f, 1e-5) << "halfway down after 0.25 s";
    Frames(2, 0.25);
    EXPECT_FALSE(sound.IsPlayLoop(first));
    EXPECT_FALSE(src->IsPlaying());

    const std::string faded = sound.PlayLoop(clip, 0.4f, 0.5f);
    EXPECT_EQ(sound.loopSounds.back().audioSrc->Volume(), 0);
    // Three frames make 0.75 s, longer than the 0.5 s fade, so this also checks that the volume
    // doesn't rise past 0.4.
    Frames(3, 0.25);
    EXPECT_FLOAT_EQ(sound.loopSounds.back().audioSrc->Volume(), 0.4f) << "the fade-in ends at the asked volume";
    (void)faded;
}

TEST_F(UtilitiesTest, MusicSwitcherIgnoresTheTrackAlreadyStarted) {
    auto& bgm = *Vexa::BGM::Instance();
    bgm.lobby = AudioClip::Silent("lobby", 5);
    Frames(1, 0.1);
    // Stops whatever the first frame may have started, so that the next PlayStart begins from
    // silence.
    bgm.StopBGM();
    bgm.PlayStart();
    const std::string key = bgm.bgmKey;
    EXPECT_FALSE(key.empty());
    // Time moves on between the two calls. A restarted loop would get a key with the new time, so
    // the unchanged key shows that the second call did nothing.
    Frames(1, 0.1);
    bgm.PlayStart();
    EXPECT_EQ(bgm.bgmKey, key);
    EXPECT_EQ(Vexa::Sound::Instance()->loopSounds.size(), 1u);
}

}  // namespace
}  // namespace presentationtest
