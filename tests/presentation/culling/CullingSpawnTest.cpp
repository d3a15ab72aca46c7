// The cullers' demo spawners and movers: copies of an object template registered with the
// culler of their mode, moving, then unregistered and destroyed; nothing while the culler
// is missing or off; the movers' left axis and turn about the world's up axis.
#include "engine/RegisterComponentTypes.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/time/Time.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "presentation/culling/Ovra_AutoDestroyObject.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "presentation/culling/Ovra_CullingSphere2D.hpp"
#include "presentation/culling/Ovra_DynamicObjectSpawnTest.hpp"
#include "presentation/culling/Ovra_MoveObject.hpp"
#include "presentation/culling/Ovra_SpawnManager.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using namespace zarvo;

// Fixture with a temporary content root holding two object templates, a "_World" object for the
// cullers to use as their root, and a tagged main camera. Each test adds the culler it needs to
// that camera, wires the spawner before the first frame and then advances time with Frames.
// Spawned copies are found again by name through Copies.
class CullingSpawnTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        engine::RegisterComponentTypes();
        RegisterPresentationComponents();
        // The content root is global, so the old value is kept before it is replaced and put back
        // in TearDown; otherwise later tests would look for templates in this temporary folder.
        savedRoot = Resources::ContentRoot();
        // The 45 degree rotation is there to be overridden: a copy that comes out with the
        // identity rotation shows that the spawner sets it instead of keeping the template's.
        content.Write("templates/objects/SpawnTestCrate.json",
                      R"({"name": "Crate", "rotation": [0, 0, 45], "components": [{"type": "SpriteRenderer"}]})");
        // No SpriteRenderer, so a copy of this one gives the culler nothing to register.
        content.Write("templates/objects/SpawnTestBare.json", R"({"name": "Bare"})");
        Resources::SetContentRoot(content.Path().string());
        world = &GameObject::Create("_World");
        camera = &GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->SetPosition({0, 0, -10});
        camera->AddComponent<Camera>();
    }
    void TearDown() override {
        Resources::SetContentRoot(savedRoot);
        PresentationTest::TearDown();
    }
    // Looks through the scene's root objects only, so a copy placed under a parent would not be
    // counted. Copies carry the template's file name, not the "name" inside the JSON, and objects
    // already marked as destroyed are skipped.
    std::vector<GameObject*> Copies(const std::string& name) const {
        std::vector<GameObject*> found;
        for (std::size_t i = 0; i < SceneManager::ActiveScene().RootCount(); ++i) {
            GameObject& o = SceneManager::ActiveScene().Root(i);
            if (o.Name() == name && !o.IsDestroyed()) found.push_back(&o);
        }
        return found;
    }

    enginetest::TempFolder content;
    std::string savedRoot;
    GameObject* world = nullptr;
    GameObject* camera = nullptr;
};

// Follows the spawner over about 22 seconds in frames of 0.25 s. A copy appears every 5 s and
// lives for 15 s, so the number of copies and the culler's count can be worked out at each stop.
TEST_F(CullingSpawnTest, SpawnManagerFeedsTheCullerOfItsModeEveryFiveSecondsAndCleansUp) {
    auto& box = camera->AddComponent<Ovra_CullingBox2D>();
    box.m_parentRootTransform = world;
    auto& point = GameObject::Create("Spawn Point");
    point.SetPosition({3, 1, 0});
    auto& manager = GameObject::Create("Spawner").AddComponent<Ovra_SpawnManager>();
    manager.spawnedObject = "SpawnTestCrate";
    manager.cullingBox2D = &box;
    manager.spawnMode = OvraSpawnMode::SPAWN_2D_CLASSIC;
    manager.SetSpawnPoint(&point);

    Frames(3, 0.25);  // the first call after the manager's first frame, then the copy's own
    auto copies = Copies("SpawnTestCrate");
    ASSERT_EQ(copies.size(), 1u) << "the first spawn comes at once";
    GameObject& first = *copies[0];
    EXPECT_EQ(box.RegisteredCount(), 1u);
    EXPECT_TRUE(first.Rotation().IsIdentity()) << "copies come without rotation";
    EXPECT_LT(first.Position().x, 3) << "and move along their left axis";
    EXPECT_FLOAT_EQ(first.Position().y, 1);
    // The timed clean-up is a component on the copy itself; it needs the spawner's mode to know
    // which culler to leave.
    auto* unregister = first.GetComponent<Ovra_UnregisterAfterTime>();
    ASSERT_NE(unregister, nullptr);
    EXPECT_EQ(unregister->spawnMode, OvraSpawnMode::SPAWN_2D_CLASSIC) << "taken from the manager";

    Frames(20, 0.25);  // 5 s later
    EXPECT_EQ(Copies("SpawnTestCrate").size(), 2u);
    // 65 frames have now run, 16.25 s in all: four copies were spawned and the first has expired,
    // which leaves three.
    Frames(42, 0.25);  // the first copy's 15 s are up
    EXPECT_EQ(Copies("SpawnTestCrate").size(), 3u) << "spawned at 0, 5, 10 and 15 s; the first is gone";
    for (GameObject* c : Copies("SpawnTestCrate")) EXPECT_NE(c, &first);
    EXPECT_EQ(box.RegisteredCount(), 3u) << "the first renderer left the culler";

    box.SetEnabled(false);
    // Six more seconds pass. The spawn due near 20 s is refused and the second copy expires at
    // about the same time, so 3 − 1 = 2 remain.
    Frames(24, 0.25);
    EXPECT_EQ(Copies("SpawnTestCrate").size(), 2u) << "a disabled culler gets nothing new; the older copies expire";
}

// Goes through the refusals one at a time: a mode whose culler is unset, an unknown template, a
// template without a sprite, and a destroyed spawn point. Before each step the earlier obstacle is
// removed, so a single cause is left.
TEST_F(CullingSpawnTest, SpawnManagerRefusesWhatItCannotSpawn) {
    auto& box = camera->AddComponent<Ovra_CullingBox2D>();
    box.m_parentRootTransform = world;
    auto& manager = GameObject::Create("Spawner").AddComponent<Ovra_SpawnManager>();
    manager.spawnedObject = "SpawnTestCrate";
    // The 2D box is set and usable, so the missing spawn shows that the manager looks only at the
    // culler of its own mode.
    manager.cullingBox2D = &box;
    manager.spawnMode = OvraSpawnMode::SPAWN_3D;  // its culler, the 3D sphere, is not set
    auto& point = GameObject::Create("Spawn Point");
    manager.SetSpawnPoint(&point);
    Frames(2, 0.25);
    EXPECT_TRUE(Copies("SpawnTestCrate").empty());

    manager.spawnMode = OvraSpawnMode::SPAWN_2D_CLASSIC;
    manager.spawnedObject = "NoSuchTemplate";
    // Called directly, because the manager's own next call is seconds away. The test runs for less
    // than one second in all, so no timed spawn can disturb the counts.
    manager.Spawn();
    EXPECT_TRUE(Logged("Cannot spawn 'NoSuchTemplate'"));
    manager.spawnedObject = "SpawnTestBare";
    manager.Spawn();
    EXPECT_EQ(Copies("SpawnTestBare").size(), 1u) << "a copy without a sprite still appears";
    EXPECT_EQ(box.RegisteredCount(), 0u) << "but nothing is registered";
    Destroy(point);
    // Lets the destruction take effect before the manager is asked to use the point.
    Frames(1, 0.25);
    // Back to a template that is known to load, so the spawn point is the only thing wrong.
    manager.spawnedObject = "SpawnTestCrate";
    manager.Spawn();
    EXPECT_TRUE(Copies("SpawnTestCrate").empty());
    EXPECT_TRUE(Logged("the spawn point is missing"));
}

TEST_F(CullingSpawnTest, KeyOSpawnsARegisteredSelfDestroyingCopyWhileTheSphereIsOn) {
    auto& sphere = camera->AddComponent<Ovra_CullingSphere2D>();
    sphere.m_parentRootTransform = world;
    auto& spawner = GameObject::Create("Tester").AddComponent<Ovra_DynamicObjectSpawnTest2D>();
    spawner.spawnedObject = "SpawnTestCrate";
    // The spawner goes through its first frame before any key is fed.
    Frames(1, 0.25);
    // A full press takes two frames, 0.5 s in all. The release matters: with the key still held
    // down, the second call would be no new press.
    auto press = [this] {
        Input::BeginFrame();
        Input::FeedKey(Key::O, true);
        Frames(1, 0.25);
        Input::BeginFrame();
        Input::FeedKey(Key::O, false);
        Frames(1, 0.25);
    };
    press();
    auto copies = Copies("SpawnTestCrate");
    ASSERT_EQ(copies.size(), 1u) << "one copy per press";
    // Still exactly at the origin after the release frame, so this copy, unlike the spawn
    // manager's, does not move.
    EXPECT_EQ(copies[0]->Position(), (Vector3{0, 0, 0}));
    EXPECT_NE(copies[0]->GetComponent<Ovra_AutoDestroyObject2D>(), nullptr);
    EXPECT_EQ(sphere.RegisteredCount(), 1u);

    // The first copy stays alive during the second press, so a count of one means that nothing was
    // added.
    sphere.SetEnabled(false);
    press();
    EXPECT_EQ(Copies("SpawnTestCrate").size(), 1u) << "nothing while the sphere is off";
    // Five seconds on top of the frames used by the presses, which takes the copy past its 5 s
    // life.
    Frames(20, 0.25);
    EXPECT_TRUE(Copies("SpawnTestCrate").empty()) << "the copy destroyed itself after 5 s";
}

// Runs each mover for four frames of 0.25 s, one second in total, so the distance covered equals
// the speed: 10 units for the move, 90 degrees for the turn.
TEST_F(CullingSpawnTest, MoversGoLeftOfTheirOwnAxesAndTurnAboutTheWorldsUp) {
    // after1s is the expected position after one second, starting from the origin.
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 after1s;
    };
    for (const Case& c : {Case{"plain", Quaternion::Identity(), {-10, 0, 0}},
                          Case{"turned 90 about z", Quaternion::AngleAxis(90, {0, 0, 1}), {0, -10, 0}}}) {
        auto& o = GameObject::Create(c.name);
        o.SetRotation(c.rotation);
        o.AddComponent<Ovra_MoveObject>();
        Frames(4, 0.25);
        EXPECT_NEAR(o.Position().x, c.after1s.x, 1e-3) << c.name;
        EXPECT_NEAR(o.Position().y, c.after1s.y, 1e-3) << c.name;
        Destroy(o);
    }
    auto& spinner = GameObject::Create("Spinner");
    // Placed away from the origin on purpose: a turn about the world's origin would carry the
    // object round in a circle and change its position.
    spinner.SetPosition({5, 0, 0});
    spinner.AddComponent<Ovra_RotateObject>().rotationSpeed = 90;
    Frames(4, 0.25);
    EXPECT_EQ(spinner.Position(), (Vector3{5, 0, 0})) << "turned through its own position";
    EXPECT_NEAR(spinner.Forward().x, 1, 1e-4) << "a quarter turn about y takes forward to x";
}

}  // namespace
}  // namespace presentationtest
