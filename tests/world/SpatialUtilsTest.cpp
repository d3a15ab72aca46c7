// The shared utilities that stand on 2D physics, navigation and the multiplayer layer.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/CircleCollider2D.hpp"
#include "engine/physics2d/LayerMask.hpp"
#include "engine/time/ManualClock.hpp"
#include "tests/framework/LogCapture.hpp"
#include "world/Extensions.hpp"
#include "world/IPlayerController.hpp"
#include "world/IStartPositions.hpp"
#include "world/Utils.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"

namespace zarvo {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Each test starts on a freshly reset application with a manual clock, so neither objects nor time
// left by another test can change a distance or a hit. The log capture is a member, so a test can
// also check which entries its calls wrote.
class SpatialUtils : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
    }
    void TearDown() override {
        engine::Application::Reset();
        // The mesh is held process-wide and the destination test installs one, so it is dropped
        // here to keep it from reaching the tests that run next.
        engine::Navigation::SetMesh(nullptr);
    }
    // Makes an object with one box collider and hands back the collider, which is what most calls
    // here take; the object itself is reached through Owner(). The size is the full width and
    // height, so {1, 2} reaches 0.5 and 1 to each side of the position.
    engine::BoxCollider2D& Box(const std::string& name, Vector2 at, Vector2 size, GameObject* parent = nullptr) {
        auto& o = GameObject::Create(name, parent);
        o.SetPosition({at.x, at.y, 0});
        auto& box = o.AddComponent<engine::BoxCollider2D>();
        box.size = size;
        return box;
    }
    test::LogCapture logs;
};

TEST_F(SpatialUtils, ClosestDistanceAndClosestPointOnBoundsUseTheBoundsAndPositions) {
    auto& player = Box("Player", {0, 0}, {1, 2});  // bounds (-0.5, -1) .. (0.5, 1)
    auto& npc = Box("Npc", {4, 3}, {2, 2});        // bounds (3, 2) .. (5, 4)
    // Player's bounds point nearest (4, 3) is (0.5, 1); the NPC's nearest (0, 0) is (3, 2).
    EXPECT_FLOAT_EQ(Utils::ClosestDistance(player, npc), std::sqrt(2.5f * 2.5f + 1.0f));
    // Swapping the arguments must not change the result, since each side's point is found from the
    // other side's position.
    EXPECT_FLOAT_EQ(Utils::ClosestDistance(npc, player), Utils::ClosestDistance(player, npc));
    // A point outside the box is pulled to its edge, here the lower left corner; a point already
    // inside, as in the next check, comes back unchanged.
    EXPECT_EQ(Extensions::ClosestPointOnBounds(npc, {0, 0}), (Vector2{3, 2}));
    EXPECT_EQ(Extensions::ClosestPointOnBounds(npc, {4.5f, 2.5f}), (Vector2{4.5f, 2.5f}));
    // Measured from positions, not from bounds: with the NPC's box moved over the player
    // but its position kept, the player's point is still (0.5, 1) and the NPC's is (0, 0).
    npc.offset = {-4, -3};
    // The offset puts the NPC's box at (-1, -1) .. (1, 1), which holds the player's position (0,
    // 0), so that is the NPC's point. From (0.5, 1) to (0, 0) the squared distance is 0.25 + 1 =
    // 1.25.
    EXPECT_FLOAT_EQ(Utils::ClosestDistance(player, npc), std::sqrt(1.25f));
}

// All five boxes are centred on the origin and overlap, so the first two casts pass through every
// one of them. Only the excluded object, the inactive state and the layer decide which collider is
// reported.
TEST_F(SpatialUtils, Raycast2DWithoutPassesOverTheObjectAndAllItsDescendants) {
    auto& player = Box("Player", {0, 0}, {1, 1});
    auto& weapon = Box("Weapon", {0, 0}, {0.5f, 0.5f}, &player.Owner());
    auto& hidden = Box("Hidden", {0, 0}, {3, 3}, &weapon.Owner());
    hidden.Owner().SetActive(false);  // inactive descendants count as absent too
    auto& monster = Box("Monster", {0, 0}, {2, 2});
    auto& ghost = Box("Ghost", {0, 0}, {4, 4});
    // Ghost is the largest box and lies under the rays that are meant to hit, so a cast that took
    // its layer into account would show up as a wrong collider or a shorter distance.
    ghost.Owner().SetLayer(engine::LayerMask::IgnoreRaycastLayer);
    const int playerLayer = player.Owner().Layer();

    const Vector3 camera{0.1f, 0.1f, -10}, forward{0, 0, 1};
    auto hit = Utils::Raycast2DWithout(camera, forward, monster.Owner());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &player);
    // Leaving out Player must also leave out Weapon and Hidden below it, which leaves Monster as
    // the one box that can be hit.
    hit = Utils::Raycast2DWithout(camera, forward, player.Owner());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &monster);
    // The exclusion has to leave the objects as they were: a call that moved them to another layer
    // to hide them and did not move them back would fail here.
    EXPECT_EQ(player.Owner().Layer(), playerLayer) << "no layer was changed";
    EXPECT_EQ(weapon.Owner().Layer(), playerLayer);

    hit = Utils::Raycast2DWithout({-5, 0, 0}, {1, 0, 0}, player.Owner());  // in the plane
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, &monster);
    // Monster's left edge is at x = -1, so a ray from x = -5 travels 4. Ghost's edge would give 3,
    // Hidden's 3.5 and Player's 4.5, so the distance also tells which box was met.
    EXPECT_NEAR(hit.distance, 4, 0.02f);
    // At (5, 5) the ray misses even the largest box, and a miss converts to false.
    EXPECT_FALSE(Utils::Raycast2DWithout({5, 5, -10}, forward, player.Owner()));
}

TEST_F(SpatialUtils, GetObjectFromPlayerControllersTakesTheFirstThatHasOne) {
    // Stands in for a controller whose object is whatever the test assigns; left unassigned, it
    // reports null, like a controller that controls nothing.
    struct Controller final : IPlayerController {
        GameObject* object = nullptr;
        GameObject* ControlledObject() const override { return object; }
    };
    auto& a = GameObject::Create("A");
    auto& b = GameObject::Create("B");
    Controller none, first, second;
    first.object = &a;
    second.object = &b;
    // The search must step over a controller without an object and over a null controller pointer,
    // then stop at A although B would qualify too.
    EXPECT_EQ(Utils::GetObjectFromPlayerControllers({&none, nullptr, &first, &second}), &a);
    EXPECT_EQ(Utils::GetObjectFromPlayerControllers({&none}), nullptr);
    // An empty list gives null, just as a list in which no controller has an object does.
    EXPECT_EQ(Utils::GetObjectFromPlayerControllers({}), nullptr);
}

TEST_F(SpatialUtils, GetNearestStartPositionTakesTheFirstNearestAndFallsBackWithAContentError) {
    // Hands out a list the test can change between calls, so one manager serves both the normal
    // case and the empty one.
    struct Positions final : IStartPositions {
        std::vector<Vector3> list;
        std::vector<Vector3> StartPositions() const override { return list; }
    };
    Positions manager;
    manager.list = {{10, 0, 0}, {0, 5, 0}, {0, -5, 0}, {0, 0, 4}};
    const Vector3 configured{-1, -1, 0};
    // From the origin the four distances are 10, 5, 5 and 4, so the last entry wins although it
    // was registered last.
    EXPECT_EQ(Extensions::GetNearestStartPosition(manager, {0, 0, 0}, configured), (Vector3{0, 0, 4})) << "3D distance";
    // From (0, 0, -4) the squared distances are 116, 41, 41 and 64. The second and third tie and
    // the earlier is kept; if z were ignored, the last entry would be at distance 0 and win.
    EXPECT_EQ(Extensions::GetNearestStartPosition(manager, {0, 0, -4}, configured), (Vector3{0, 5, 0}))
        << "the first registered among equals";
    EXPECT_TRUE(logs.Entries().empty());

    // With no positions at all the configured point is returned, and one error about it is logged.
    // The earlier check that the log was empty makes sure this entry comes from this call.
    manager.list.clear();
    EXPECT_EQ(Extensions::GetNearestStartPosition(manager, {3, 3, 0}, configured), configured);
    ASSERT_EQ(logs.Entries().size(), 1u);
    EXPECT_EQ(logs.Entries()[0].level, LogLevel::Error);
    EXPECT_NE(logs.Entries()[0].message.find("start position"), std::string::npos);
}

TEST_F(SpatialUtils, NearestValidDestinationFindsAReachablePointOrStaysPut) {
    engine::NavMeshSource source;
    // The ground runs from 0 to 20 on both axes and the wall from y = 0 to 16, so a strip above
    // the wall joins its two sides and ground on either side can be reached.
    source.AddWalkableBox({0, 0}, {20, 20});
    source.AddBlockedBox({8, 0}, {12, 16});  // a wall 4 wide: its middle is 2.5 from ground
    engine::Navigation::SetMesh(std::shared_ptr<engine::NavMesh>(engine::NavMesh::Build(source)));
    auto& o = GameObject::Create("Walker");
    o.SetPosition({4, 4, 0});
    auto& agent = o.AddComponent<NavMeshAgent2D>();

    EXPECT_EQ(Extensions::NearestValidDestination(agent, {4, 10}), (Vector2{4, 10})) << "reachable as it is";

    const Vector2 nearWall = Extensions::NearestValidDestination(agent, {10, 8});  // within 7
    // The target is in the middle of the wall, equally far from both sides, so either side is
    // accepted. The expected x of 7.5 or 12.5 is 0.5 away from the wall's faces at 8 and 12.
    EXPECT_NEAR(std::min(std::fabs(nearWall.x - 7.5f), std::fabs(nearWall.x - 12.5f)), 0, 0.3f) << nearWall.x;
    EXPECT_NEAR(nearWall.y, 8, 0.3f);
    NavMeshPath2D path;
    // A point on walkable ground is not enough: the agent must also find a path to it.
    EXPECT_TRUE(agent.CalculatePath(nearWall, path));

    // The search radius follows the agent's speed. The nearest ground is 2.5 from the target,
    // which lies beyond a radius of 2.
    agent.speed = 1;  // searches within 2 only: nothing, so the agent's own position
    EXPECT_EQ(Extensions::NearestValidDestination(agent, {10, 8}), (Vector2{4, 4}));
    EXPECT_EQ(Extensions::NearestValidDestination(agent, {100, 100}), (Vector2{4, 4}));
}

}  // namespace
}  // namespace zarvo
