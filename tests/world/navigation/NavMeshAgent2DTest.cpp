/*
 * Runs creatures with a 2D navigation agent over a small mesh built in code and checks that
 * creature and agent stay in step. The mesh lies on the x-z plane while creatures live on x-y, so
 * positions pass through a projection in both directions. Most tests share a fixture that installs
 * the mesh before any creature is made and then advances a manual clock frame by frame, because
 * paths are worked out and followed during frames and not inside the calls. Mesh and path budget
 * are process-wide, so the tests put them back when done. Captured log lines serve to count
 * warnings.
 */
#include "world/navigation/NavMeshAgent2D.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/app/Application.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/time/ManualClock.hpp"
#include "tests/framework/LogCapture.hpp"
#include "world/navigation/NavMeshObstacle2D.hpp"
#include "world/navigation/NavMeshPathfindingIterationsPerFrame.hpp"
#include "world/navigation/NavMeshUtils2D.hpp"

namespace zarvo {
namespace {

using engine::GameObject;
using engine::Vector2;

// Puts its object back at `at` every frame, as a wall would.
class Holder : public engine::Component {
public:
    Vector2 at;

protected:
    void Update() override { Owner().SetPosition({at.x, at.y, 0}); }
};

// A 20 x 20 map with a wall from (8, 0) to (12, 16) and an island at (30..34, 0..4).
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        engine::NavMeshSource source;
        // The second area is 10 units from the first with nothing between them, so it can be aimed
        // at but not reached. The blocked box leaves only y 16 to 20 open for crossing the main
        // area.
        source.AddWalkableBox({0, 0}, {20, 20});
        source.AddWalkableBox({30, 0}, {34, 4});
        source.AddBlockedBox({8, 0}, {12, 16});
        std::string error;
        std::shared_ptr<engine::NavMesh> mesh = engine::NavMesh::Build(source, {}, &error);
        ASSERT_TRUE(mesh) << error;
        engine::Navigation::SetMesh(mesh);
    }
    void TearDown() override {
        // The scene's objects go first, while the mesh they may still use is in place; then the
        // mesh is dropped for the next test.
        engine::Application::Reset();
        engine::Navigation::SetMesh(nullptr);
    }
    // Thirty frames make one second of game time.
    void Frames(int count) { engine::Application::RunFrames(count, 1.0 / 30); }

    // A creature at `at`; a dynamic body keeps the per-frame copy off, so tests can hold it.
    NavMeshAgent2D& Creature(Vector2 at, bool body = false, Vector2 colliderSize = {}) {
        auto& o = GameObject::Create("Creature");
        o.SetPosition({at.x, at.y, 0});
        // Body and collider are added before the agent, so they are already there for it to find.
        // A zero width, the default, means no collider.
        if (body) o.AddComponent<engine::Rigidbody2D>();
        if (colliderSize.x > 0) o.AddComponent<engine::BoxCollider2D>().size = colliderSize;
        return o.AddComponent<NavMeshAgent2D>();
    }
    int LinesWith(const std::string& text) const {
        // Counts entries that contain the text, not only those equal to it.
        int n = 0;
        for (const auto& e : logs.Entries())
            if (e.message.find(text) != std::string::npos) ++n;
        return n;
    }

    test::LogCapture logs;
};

TEST_F(NavigationTest, DefaultsAndConversions) {
    // This agent belongs to no object; its default values must be readable without one.
    NavMeshAgent2D defaults;
    EXPECT_EQ(defaults.speed, 3.5f);
    EXPECT_EQ(defaults.angularSpeed, 120);
    EXPECT_EQ(defaults.acceleration, 8);
    EXPECT_EQ(defaults.stoppingDistance, 0);
    EXPECT_TRUE(defaults.autoBraking);
    EXPECT_EQ(defaults.radius, 0.5f);
    EXPECT_EQ(defaults.quality, ObstacleAvoidanceType::HighQuality);
    EXPECT_EQ(static_cast<int>(defaults.quality), 4);
    EXPECT_EQ(defaults.priority, 50);
    EXPECT_TRUE(defaults.autoRepath);
    EXPECT_EQ(NavMeshPathfindingIterationsPerFrame().iterations, 100);
    EXPECT_EQ(NavMeshObstacle2D().size, (Vector2{1, 1}));

    // Map y becomes depth (z) on the mesh and height is 0. Going back drops the height, so the 7
    // in the next check is lost.
    EXPECT_EQ(NavMeshUtils2D::ProjectTo3D({1, 2}), (engine::Vector3{1, 0, 2}));
    EXPECT_EQ(NavMeshUtils2D::ProjectTo2D({1, 7, 2}), (Vector2{1, 2}));
    // Only the turn about map z matters on a flat map. It becomes a turn about the mesh's vertical
    // axis with the sign reversed, and the other two angles are dropped.
    EXPECT_EQ(NavMeshUtils2D::RotationTo3D({10, 20, 30}), (engine::Vector3{0, -30, 0}));
    // Map y scale moves to z, and the vertical scale is fixed at 1, so the 4 is not used.
    EXPECT_EQ(NavMeshUtils2D::ScaleTo3D({2, 3, 4}), (engine::Vector3{2, 1, 3}));

    auto& agent = Creature({4, 4});
    agent.SetVelocity({1, 2});
    EXPECT_EQ(agent.velocity(), (Vector2{1, 2}));
    EXPECT_EQ(NavMeshPathStatus::PathPartial, static_cast<NavMeshPathStatus>(1));
}

TEST_F(NavigationTest, AgentWalksRoundTheWallAndTheCreatureFollowsIt) {
    auto& agent = Creature({4, 4});
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({16, 4}));
    // SetDestination only asks for a path. It is pending until frames have run, so hasPath is
    // checked after Frames(2).
    EXPECT_TRUE(agent.pathPending());
    Frames(2);
    EXPECT_TRUE(agent.hasPath());
    const auto path = agent.path();
    ASSERT_GE(path.corners.size(), 3u);
    // The wall's top edge is at y = 16. A path with its highest corner at or below that would cut
    // through the wall.
    EXPECT_GT(
        std::max_element(path.corners.begin(), path.corners.end(), [](Vector2 a, Vector2 b) { return a.y < b.y; })->y,
        16);
    float highest = 0;
    // Fifteen seconds at the default speed of 3.5 cover about 52 units, well over the 31 or so of
    // the detour. The height is sampled each frame because the end position alone would not show
    // which way was taken.
    for (int i = 0; i < 15 * 30; ++i) {
        Frames(1);
        highest = std::max(highest, agent.Owner().Position().y);
    }
    EXPECT_GT(highest, 16) << "went round the top of the wall";
    EXPECT_NEAR((agent.Owner().Position().XY() - Vector2{16, 4}).Magnitude(), 0, 0.1f);
    // Without a body the agent's position is copied to the creature, so the two have to be equal
    // and not just close.
    EXPECT_EQ(agent.Owner().Position().XY(), agent.truePosition());
    EXPECT_EQ(agent.Owner().Position().z, 0);
}

TEST_F(NavigationTest, CarvingObstacleTurnsPathsAside) {
    auto& agent = Creature({4, 18});
    NavMeshPath2D straight;
    ASSERT_TRUE(agent.CalculatePath({16, 18}, straight));
    // Two corners, start and end, mean a straight line; y = 18 passes clear above the wall.
    EXPECT_EQ(straight.corners.size(), 2u);

    auto& rock = GameObject::Create("Rock");
    // Centred at y 18.5 and 3 high, the rock covers y 17 to 20 and reaches the map's upper edge.
    // The path can only pass below it, which adds corners.
    rock.SetPosition({15, 18.5f, 0});
    auto& obstacle = rock.AddComponent<NavMeshObstacle2D>();
    obstacle.size = {1, 3};
    obstacle.carve = true;
    // The carve takes effect during a frame, not when the fields are set.
    Frames(1);
    ASSERT_TRUE(obstacle.IsCarving());
    NavMeshPath2D around;
    ASSERT_TRUE(agent.CalculatePath({16, 18}, around));
    EXPECT_GT(around.corners.size(), 2u);
    EXPECT_EQ(around.status, NavMeshPathStatus::PathComplete);

    rock.SetActive(false);  // the carve comes out with it
    NavMeshPath2D again;
    // No frame runs between switching the rock off and this call, so the mesh must be restored at
    // once.
    ASSERT_TRUE(agent.CalculatePath({16, 18}, again));
    EXPECT_EQ(again.corners.size(), 2u);
}

TEST_F(NavigationTest, CalculatePathRefusesPartialAndMissingPathsLeavingTheGivenPath) {
    auto& agent = Creature({4, 4});
    NavMeshPath2D path;
    // A recognisable path is put in first, so that a refused call which clears or overwrites it is
    // noticed.
    path.corners = {{1, 1}};
    path.status = NavMeshPathStatus::PathComplete;
    // The first target is on the separate area, where only a partial path exists. The second is
    // off the mesh altogether.
    for (Vector2 target : {Vector2{32, 2}, Vector2{100, 100}}) {
        EXPECT_FALSE(agent.CalculatePath(target, path)) << target.x;
        EXPECT_EQ(path.corners, (std::vector<Vector2>{{1, 1}}));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    }
    ASSERT_TRUE(agent.CalculatePath({4, 10}, path));
    EXPECT_EQ(path.corners.back(), (Vector2{4, 10}));
}

TEST_F(NavigationTest, WarpMovesBothOrNeither) {
    auto& agent = Creature({4, 4});
    // The point is 2 units from the nearest side of the wall. A refused warp must leave creature
    // and agent where they were, or they would drift apart.
    EXPECT_FALSE(agent.Warp({10, 8})) << "inside the wall";
    EXPECT_EQ(agent.Owner().Position().XY(), (Vector2{4, 4}));
    EXPECT_EQ(agent.truePosition(), (Vector2{4, 4}));

    ASSERT_TRUE(agent.Warp({15, 15}));
    EXPECT_EQ(agent.Owner().Position().XY(), (Vector2{15, 15}));
    EXPECT_EQ(agent.truePosition(), (Vector2{15, 15}));
    agent.SetEnabled(false);
    // The target is valid ground, so the refusal comes from the agent being disabled.
    EXPECT_FALSE(agent.Warp({4, 4}));
    agent.ResetPath();  // on a disabled agent: nothing
    EXPECT_EQ(agent.Owner().Position().XY(), (Vector2{15, 15}));
}

TEST_F(NavigationTest, StuckBeyondTheLimitOnlyAndTheLineIsRateLimited) {
    struct Case {
        Vector2 colliderSize;
        float offset;
        bool stuck;
    };
    // Without a collider the limit is 2. With one it is twice the larger extent, so 2 * 0.6 = 1.2.
    // Being exactly at the limit does not count as stuck.
    const Case cases[] = {
        {{}, 2.0f, false},
        {{}, 2.01f, true},
        {{0.6f, 1.2f}, 1.2f, false},  // extents (0.3, 0.6): the limit is 1.2
        {{0.6f, 1.2f}, 1.21f, true},
    };
    for (const auto& c : cases) {
        auto& agent = Creature({4, 4}, /*body=*/true, c.colliderSize);
        // Only the object is moved and the agent stays at (4, 4), so the offset is the gap between
        // them. The body keeps the agent's position from being copied over it first.
        agent.Owner().SetPosition({4 + c.offset, 4, 0});
        EXPECT_EQ(agent.IsStuck(), c.stuck) << c.colliderSize.x << " " << c.offset;
        engine::Destroy(agent.Owner());
        // Gives the destroyed creature a frame to go before the next one is made at the same spot.
        Frames(1);
    }

    // A 2D collision holds the creature at (4, 1) while its agent walks on.
    auto& o = GameObject::Create("Held");
    o.SetPosition({4, 1, 0});
    o.AddComponent<engine::Rigidbody2D>();
    o.AddComponent<Holder>().at = {4, 1};
    auto& held = o.AddComponent<NavMeshAgent2D>();
    auto walkUntilPulledBack = [&] {
        ASSERT_TRUE(held.SetDestination({4, 18}));
        // The path is pending at first, so both states keep the loop going. The gap passes the
        // limit of 2 in under a second, and 60 frames allow two.
        for (int i = 0; i < 60 && (held.hasPath() || held.pathPending()); ++i) Frames(1);
        EXPECT_FALSE(held.hasPath()) << "path reset";
        EXPECT_NEAR((held.truePosition() - Vector2{4, 1}).Magnitude(), 0, 0.01f) << "agent pulled back";
    };
    walkUntilPulledBack();
    EXPECT_EQ(LinesWith(NavMeshAgent2D::kStuckMessage), 1);
    walkUntilPulledBack();  // again within 5 s: no second line
    EXPECT_EQ(LinesWith(NavMeshAgent2D::kStuckMessage), 1);
    // 150 frames are 5 seconds, enough for the next warning to be let through.
    Frames(150);
    walkUntilPulledBack();
    EXPECT_EQ(LinesWith(NavMeshAgent2D::kStuckMessage), 2);
}

TEST_F(NavigationTest, IterationsComponentLogsTheChange) {
    engine::Navigation::SetPathfindingIterationsPerFrame(100);
    auto& o = GameObject::Create("Budget");
    // The object is off while the field is filled in. Switching it on applies the value, so the
    // log shows 250 and not the default of 100.
    o.SetActive(false);
    o.AddComponent<NavMeshPathfindingIterationsPerFrame>().iterations = 250;
    o.SetActive(true);
    EXPECT_EQ(LinesWith("Setting NavMesh Pathfinding Iterations Per Frame from 100 to 250"), 1);
    EXPECT_EQ(engine::Navigation::PathfindingIterationsPerFrame(), 250);
    // The budget is process-wide and outlives the object, so it is put back by hand.
    engine::Navigation::SetPathfindingIterationsPerFrame(100);
}

TEST_F(NavigationTest, AgentWithoutMeshIsOffTheMeshAndJoinsWhenOneArrives) {
    auto mesh = std::shared_ptr<engine::NavMesh>(engine::NavMesh::Build([] {
        engine::NavMeshSource s;
        s.AddWalkableBox({0, 0}, {10, 10});
        return s;
    }()));
    // Takes away the fixture's mesh before the creature exists, so that its agent starts with
    // nothing to stand on.
    engine::Navigation::SetMesh(nullptr);
    auto& agent = Creature({4, 4});
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({5, 5}));
    agent.Owner().SetPosition({6, 6, 0});  // moved before it ever joined: it joins there
    engine::Navigation::SetMesh(mesh);
    // One frame is enough for a waiting agent to join, without any call on it. It takes the
    // creature's present position, (6, 6), not the place where it was created.
    Frames(1);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_EQ(agent.truePosition(), (Vector2{6, 6}));
    EXPECT_TRUE(agent.SetDestination({5, 5}));
}

}  // namespace
}  // namespace zarvo
