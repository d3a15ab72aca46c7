/*
 * Builds navigation meshes from flat boxes and checks paths, sampling and obstacles on them, then
 * the crowd that walks agents over such a mesh. Most tests share the ground from Field, and
 * HighestZ tells whether a route went round the wall's end. The source's points are
 * two-dimensional: their y is the world's z, while the world's y points up. Obstacles are followed
 * by Update before a path is asked for, and agents plan and move as the crowd's own Update is
 * stepped.
 */
#include "engine/navigation/NavMesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/navigation/NavCrowd.hpp"

namespace enginetest {
namespace {

using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavMesh;
using engine::NavMeshSettings;
using engine::NavMeshSource;
using engine::NavPathStatus;
using engine::Vector2;
using engine::Vector3;

// A 20 x 20 field with a wall from (8, 0) to (12, 16): the way from left to right goes
// round its top end.
NavMeshSource Field() {
    NavMeshSource source;
    source.AddWalkableBox({0, 0}, {20, 20});
    // The wall stops at 16 of 20, which leaves a passage 4 wide at the top.
    source.AddBlockedBox({8, 0}, {12, 16});
    return source;
}

std::unique_ptr<NavMesh> Build(const NavMeshSource& source, NavMeshSettings settings = {}) {
    std::string error;
    auto mesh = NavMesh::Build(source, settings, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

// An empty path gives -1e9, below the whole field, so a check for a high z fails on it.
float HighestZ(const engine::NavPath& path) {
    float z = -1e9f;
    for (auto c : path.corners) z = std::max(z, c.z);
    return z;
}

TEST(NavMesh, PathGoesRoundTheWallAndTheBuildRepeatsExactly) {
    auto mesh = Build(Field());
    const auto path = mesh->CalculatePath({4, 0, 4}, {16, 0, 4});
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // The start, at least one turn at the wall and the end; a straight line would have two
    // corners.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, 4, 0.01);
    EXPECT_NEAR(path.corners.back().x, 16, 0.01);
    // The wall ends at 16 and the agent's radius is 0.5, so the turn lies near 16.5; the rest is
    // tolerance for the mesh's cells.
    EXPECT_GT(HighestZ(path), 16.4f) << "keeps the agent radius off the wall's end";

    EXPECT_EQ(Build(Field())->Checksum(), mesh->Checksum());
    auto other = Field();
    // Moves one corner of the wall's outline, to show that the checksum follows the input and is
    // not a constant.
    other.blocked[0][2].y = 15;
    EXPECT_NE(Build(other)->Checksum(), mesh->Checksum());
}

TEST(NavMesh, UnreachableTargetGivesAPartialPathAndOffMeshEndsNone) {
    auto source = Field();
    // Ground from x 30 on, with nothing between it and the field's edge at 20.
    source.AddWalkableBox({30, 0}, {34, 4});  // an island
    auto mesh = Build(source);
    const auto partial = mesh->CalculatePath({4, 0, 4}, {32, 0, 2});
    EXPECT_EQ(partial.status, NavPathStatus::Partial);
    ASSERT_FALSE(partial.corners.empty());
    // The partial path ends on the field, short of the gap.
    EXPECT_LT(partial.corners.back().x, 20);

    // Unlike the island, this target has no walkable ground near it, so there is not even a
    // partial path.
    EXPECT_EQ(mesh->CalculatePath({4, 0, 4}, {100, 0, 100}).status, NavPathStatus::Invalid);
    EXPECT_TRUE(mesh->CalculatePath({4, 0, 4}, {100, 0, 100}).corners.empty());
}

TEST(NavMesh, SamplePositionFindsTheNearestWalkablePointWithinTheDistance) {
    auto mesh = Build(Field());
    // The wall spans x 8 to 12 and the radius adds 0.5 on each side, so from x 10 the nearest
    // ground is at 7.5 or 12.5.
    EXPECT_FALSE(mesh->SamplePosition({10, 0, 8}, 1.0f)) << "the middle of the wall is 2.5 from walkable ground";
    const auto found = mesh->SamplePosition({10, 0, 8}, 3.0f);
    ASSERT_TRUE(found);
    // Both sides are equally far away, so either one is accepted.
    EXPECT_NEAR(std::min(std::fabs(found->x - 7.5f), std::fabs(found->x - 12.5f)), 0, 0.25);
    // A point already on walkable ground comes back as it is.
    const auto on = mesh->SamplePosition({3, 0, 3}, 0.5f);
    ASSERT_TRUE(on);
    EXPECT_NEAR(on->x, 3, 0.01);
    EXPECT_NEAR(on->z, 3, 0.01);
}

TEST(NavMesh, BoxObstacleSpanningManyTilesCarvesAllOfThemAndComesOutAgain) {
    // Small tiles: the obstacle, a wall across the whole field, touches far more tiles than
    // one obstacle may update.
    NavMeshSource source;
    source.AddWalkableBox({0, 0}, {40, 40});
    NavMeshSettings settings;
    settings.tileSize = 32;
    auto mesh = Build(source, settings);
    ASSERT_EQ(mesh->CalculatePath({20, 0, 5}, {20, 0, 35}).status, NavPathStatus::Complete);

    // The second argument holds half sizes: 20 - 21 = -1 to 20 + 21 = 41 in x, past both edges of
    // the field, so no way round is left.
    const auto wall = mesh->AddBoxObstacle({20, 0, 20}, {21, 1, 0.5f});
    ASSERT_NE(wall, 0u);
    // One Update has to finish each tile the wall touches, because the path is asked for straight
    // after it. A tile left for later would leave a hole to walk through.
    mesh->Update();
    EXPECT_EQ(mesh->CalculatePath({20, 0, 5}, {20, 0, 35}).status, NavPathStatus::Partial);

    mesh->RemoveObstacle(wall);
    mesh->Update();
    EXPECT_EQ(mesh->CalculatePath({20, 0, 5}, {20, 0, 35}).status, NavPathStatus::Complete);

    const auto gap = mesh->AddBoxObstacle({14, 0, 20}, {14, 1, 0.5f});  // leaves x 28..40 open
    mesh->Update();
    const auto around = mesh->CalculatePath({20, 0, 5}, {20, 0, 35});
    EXPECT_EQ(around.status, NavPathStatus::Complete);
    float east = 0;
    for (auto c : around.corners) east = std::max(east, c.x);
    // The obstacle ends at 28 and the radius puts the turn near 28.5.
    EXPECT_GT(east, 28.4f);
    EXPECT_NE(gap, 0u);
}

// Gives each test a fresh mesh that outlives the crowd the test creates on it.
class Crowd : public ::testing::Test {
protected:
    void Run(NavCrowd& crowd, float seconds) {
        // Fixed steps of a thirtieth of a second make the runs independent of the machine's speed.
        for (float t = 0; t < seconds; t += 1.0f / 30) crowd.Update(1.0f / 30);
    }
    std::unique_ptr<NavMesh> mesh = Build(Field());
};

TEST_F(Crowd, AgentPlansWalksRoundAndStopsAtItsStoppingDistanceKeepingItsPath) {
    NavCrowd crowd(*mesh);
    NavAgentParams params;
    params.stoppingDistance = 0.5f;
    const auto agent = crowd.Add({4, 0, 4}, params);
    ASSERT_NE(agent, 0u);
    ASSERT_TRUE(crowd.SetDestination(agent, {16, 0, 4}));
    // SetDestination just files the request; the path is planned during Update, so until then it
    // is pending and there is none to read.
    EXPECT_TRUE(crowd.PathPending(agent));
    EXPECT_FALSE(crowd.HasPath(agent));
    Run(crowd, 0.1f);
    EXPECT_FALSE(crowd.PathPending(agent));
    EXPECT_TRUE(crowd.HasPath(agent));
    // The straight distance is 12. Round the wall it is about 13 up, 5 across and 13 down, 31 in
    // all.
    EXPECT_GT(crowd.RemainingDistance(agent), 25);
    EXPECT_GT(HighestZ(crowd.Path(agent)), 16);

    Run(crowd, 15);
    const Vector3 at = crowd.Position(agent);
    // The agent stops its stopping distance of 0.5 short of the target, not on it.
    EXPECT_NEAR((at - Vector3{16, 0, 4}).Magnitude(), 0.5f, 0.15f);
    EXPECT_TRUE(crowd.HasPath(agent)) << "arrival keeps the path";
    EXPECT_EQ(crowd.PathStatus(agent), NavPathStatus::Complete);
    // Another second shows that it rests there and neither creeps on nor swings back and forth.
    Run(crowd, 1);
    EXPECT_LT(crowd.Velocity(agent).Magnitude(), 0.05f);
    EXPECT_NEAR((crowd.Position(agent) - at).Magnitude(), 0, 0.1f);

    crowd.ResetPath(agent);
    EXPECT_FALSE(crowd.HasPath(agent));
    // Without a path the remaining distance reads 0, so 0 alone does not mean that the agent
    // arrived.
    EXPECT_EQ(crowd.RemainingDistance(agent), 0);
    EXPECT_NEAR(crowd.Destination(agent).x, 16, 0.01) << "the destination stays as it was";
}

TEST_F(Crowd, WarpRemovesAndAddsAgainButAFailedWarpChangesNothing) {
    NavCrowd crowd(*mesh);
    const auto agent = crowd.Add({4, 0, 4}, {});
    crowd.SetDestination(agent, {4, 0, 18});
    Run(crowd, 0.5f);
    const Vector3 before = crowd.Position(agent);

    EXPECT_FALSE(crowd.Warp(agent, {10, 0, 8})) << "inside the wall";
    // Compared exactly: the failed warp must not even nudge the agent.
    EXPECT_EQ(crowd.Position(agent), before);
    EXPECT_TRUE(crowd.HasPath(agent));

    EXPECT_TRUE(crowd.Warp(agent, {15, 0, 15}));
    EXPECT_NEAR(crowd.Position(agent).x, 15, 0.01);
    // A warp that succeeds drops the path, so the agent needs a new destination afterwards.
    EXPECT_FALSE(crowd.HasPath(agent));
    EXPECT_EQ(crowd.Add({50, 0, 50}, {}), 0u) << "no agent off the mesh";
}

TEST_F(Crowd, GrowsPastItsCapacityKeepingEveryAgentAndRequest) {
    // Starts with room for 8 agents and ends with 40, so the crowd has to grow along the way.
    NavCrowd crowd(*mesh, 8);
    std::vector<NavCrowd::Handle> agents;
    // Rows of five, 1.2 apart, which is more than two radii, so nobody is pushed. Agent 37 stands
    // in column 2 of row 7: x = 13 + 2.4 = 15.4, z = 1 + 8.4 = 9.4. The rows lie right of the
    // wall, away from the walking agent.
    auto place = [](int i) { return Vector3{13.0f + 1.2f * (i % 5), 0, 1.0f + 1.2f * (i / 5)}; };
    agents.push_back(crowd.Add({4, 0, 4}, {}));
    // Requested before the crowd grows and not yet planned, so growing has to carry the request
    // over.
    crowd.SetDestination(agents[0], {4, 0, 18});
    for (int i = 1; i < 40; ++i) agents.push_back(crowd.Add(place(i), {}));
    EXPECT_EQ(crowd.Count(), 40u);
    for (int i = 0; i < 40; ++i) ASSERT_NE(agents[i], 0u) << i;
    // The handle still leads to the agent it was given for.
    EXPECT_NEAR(crowd.Position(agents[37]).x, place(37).x, 0.01);
    EXPECT_NEAR(crowd.Position(agents[37]).z, place(37).z, 0.01);
    Run(crowd, 1);
    EXPECT_TRUE(crowd.HasPath(agents[0]));
    EXPECT_GT(crowd.Position(agents[0]).z, 6);
}

// Agents standing far from all others are left out of the crowd's update; a walker coming
// near must still meet them, and agents added meanwhile must not take their places.
TEST_F(Crowd, StandingAgentsLeftAloneStillMeetWalkersAndKeepTheirPlaces) {
    NavCrowd crowd(*mesh, 8);
    const std::vector<Vector3> standing = {{4, 0, 8}, {16, 0, 2}, {16, 0, 8}, {16, 0, 14}, {2, 0, 18}, {18, 0, 18}};
    std::vector<NavCrowd::Handle> agents;
    for (Vector3 at : standing) agents.push_back(crowd.Add(at, {}));
    // Lets the agents settle and be left out of the update before others join.
    Run(crowd, 1);
    // More agents than the first capacity, while the others stand alone.
    for (int i = 0; i < 4; ++i) ASSERT_NE(crowd.Add({14.0f + i, 0, 18}, {}), 0u);
    Run(crowd, 0.5f);
    // 6 + 4 = 10, past the capacity of 8.
    EXPECT_EQ(crowd.Count(), 10u);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        EXPECT_NEAR(crowd.Position(agents[i]).x, standing[i].x, 0.01) << i;
        EXPECT_NEAR(crowd.Position(agents[i]).z, standing[i].z, 0.01) << i;
    }

    // A walker whose way runs through the first standing agent.
    const auto walker = crowd.Add({4, 0, 1}, {});
    // The straight way runs along x 4, through the agent standing at z 8.
    ASSERT_TRUE(crowd.SetDestination(walker, {4, 0, 15}));
    float closest = 1e9f;
    // Ten seconds of steps, with the distance taken after each one so that the closest moment is
    // not missed.
    for (int f = 0; f < 30 * 10; ++f) {
        crowd.Update(1.0f / 30);
        closest = std::min(closest, (crowd.Position(walker) - crowd.Position(agents[0])).Magnitude());
    }
    // Avoidance keeps it about the sum of the radii (1) away; an agent it could not see
    // would only be pushed off once they overlap.
    EXPECT_GT(closest, 0.98f) << "the walker met the standing agent";
    // The walker also has to get past z 8 and near its goal at 15; stopping in front of the
    // standing agent would satisfy the distance check alone.
    EXPECT_GT(crowd.Position(walker).z, 13);
}

}  // namespace
}  // namespace enginetest
