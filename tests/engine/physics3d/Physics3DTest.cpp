/*
 * Builds small scenes of a ground box, triggers and capsule movers, then checks where moves end
 * and which trigger reports follow. Move changes the position at once, so tests read it right
 * after the call, while a newly begun or ended overlap is reported once a physics step has run.
 * The journals on the objects append to one vector in the fixture, so a test compares the reports
 * of both sides in their order and clears it between phases.
 */
#include "engine/physics3d/Physics3D.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/physics3d/Collider3D.hpp"
#include "engine/physics3d/ITriggerListener3D.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::BoxCollider3D;
using engine::CharacterMover3D;
using engine::Collider3D;
using engine::GameObject;
using engine::Physics3D;
using engine::Vector3;

// Writes "<object> Enter|Exit <other object>" for every trigger report it hears.
class TriggerJournal3D : public engine::Component, public engine::ITriggerListener3D {
public:
    // Must be set before the first report, since both callbacks write through it unchecked; Walker
    // and Trigger do so as they add the component.
    std::vector<std::string>* out = nullptr;
    void OnTriggerEnter(Collider3D& other) override { out->push_back(Name() + " Enter " + other.Name()); }
    void OnTriggerExit(Collider3D& other) override { out->push_back(Name() + " Exit " + other.Name()); }
};

class Physics3DTest : public EngineTest {
protected:
    // One fixed step per frame, so each frame is one physics step.
    void Steps(int count) { Frames(count, engine::Time::FixedDeltaTime()); }

    // The box is 1 high and centred at y -0.5, so its top lies at y 0; it reaches from -10 to 10
    // along x and z.
    GameObject& Ground() {
        auto& g = GameObject::Create("Ground");
        g.SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider3D>().size = {20, 1, 20};
        return g;
    }
    CharacterMover3D& Walker(Vector3 at) {
        auto& o = GameObject::Create("Walker");
        o.SetPosition(at);
        o.AddComponent<TriggerJournal3D>().out = &reports;
        return o.AddComponent<CharacterMover3D>();
    }
    GameObject& Trigger(const std::string& name, Vector3 at) {
        auto& t = GameObject::Create(name);
        t.SetPosition(at);
        auto& box = t.AddComponent<BoxCollider3D>();
        box.isTrigger = true;
        t.AddComponent<TriggerJournal3D>().out = &reports;
        return t;
    }
    std::vector<std::string> reports;
};

TEST_F(Physics3DTest, TriggerReportsEnterOnceAndExitToBothSides) {
    Ground();
    auto& walker = Walker({-3, 1.1f, 0});
    Trigger("Gate", {0, 1, 0});
    Steps(2);
    EXPECT_TRUE(reports.empty());
    walker.Move({3, 0, 0});
    // Three steps with the walker at rest inside the gate: an Enter repeated on each step would
    // add lines to the expected two.
    Steps(3);
    EXPECT_EQ(reports, (std::vector<std::string>{"Walker Enter Gate", "Gate Enter Walker"}));
    reports.clear();
    walker.Move({3, 0, 0});
    Steps(1);
    EXPECT_EQ(reports, (std::vector<std::string>{"Walker Exit Gate", "Gate Exit Walker"}));
}

TEST_F(Physics3DTest, ColliderSwitchedOffInsideATriggerReportsExitToTheOtherSide) {
    Walker({0, 1, 0});
    auto& gate = Trigger("Gate", {0, 1, 0});
    Steps(1);
    ASSERT_EQ(reports.size(), 2u);
    reports.clear();
    // No step follows, so the Exit is delivered from within SetEnabled, and the object whose
    // collider went off hears nothing itself.
    gate.GetComponent<BoxCollider3D>()->SetEnabled(false);
    EXPECT_EQ(reports, (std::vector<std::string>{"Walker Exit Gate"}));
    EXPECT_EQ(Physics3D::TouchingCount(), 0u);
}

TEST_F(Physics3DTest, StaticCollidersOnlyBlockAndNeverReport) {
    Ground();
    auto& wall = GameObject::Create("Wall");
    wall.SetPosition({2, 1, 0});
    wall.AddComponent<BoxCollider3D>().size = {1, 2, 4};
    Trigger("Sensor", {-5, 0, 0});  // in the ground, away from the walker
    auto& walker = Walker({0, 1.05f, 0});
    // The mover stops a skin short of the wall's face at x 1.5 (its radius is 0.5).
    EXPECT_TRUE(walker.Move({5, 0, 0}));
    EXPECT_NEAR(walker.Owner().Position().x, 1.0f - walker.skinWidth, 0.02f);
    Steps(2);
    EXPECT_TRUE(reports.empty());
}

TEST_F(Physics3DTest, MoverFallsUntilItLandsThenStaysGrounded) {
    Ground();
    auto& walker = Walker({0, 3, 0});
    EXPECT_FALSE(walker.Move({0, -0.5f, 0}));
    EXPECT_FALSE(walker.IsGrounded());
    EXPECT_FLOAT_EQ(walker.Owner().Position().y, 2.5f);
    // The capsule's foot is 1 below its centre: it lands on the ground's top at 0.
    walker.Move({0, -5, 0});
    // From 2.5 the full move would end at -2.5; the ground cuts it short with the centre near 1.
    EXPECT_TRUE(walker.IsGrounded());
    EXPECT_NEAR(walker.Owner().Position().y, 1.0f, 0.03f);
    // Tiny downward steps of a resting mover keep it grounded and on the ground.
    for (int i = 0; i < 30; ++i) walker.Move({0.01f, -0.0056f, 0});
    EXPECT_TRUE(walker.IsGrounded());
    EXPECT_NEAR(walker.Owner().Position().y, 1.0f, 0.03f);
    EXPECT_NEAR(walker.Owner().Position().x, 0.3f, 1e-3f);
    // Walking off the edge leaves the ground.
    walker.Teleport({9.8f, 1.01f, 0});
    // The ground ends at x 10. This move ends at 11.8, where a capsule of radius 0.5 has nothing
    // below it, so the next drop takes y from 1.01 to about 0.51.
    walker.Move({2, 0, 0});
    walker.Move({0, -0.5f, 0});
    EXPECT_FALSE(walker.IsGrounded());
    EXPECT_LT(walker.Owner().Position().y, 0.6f);
}

TEST_F(Physics3DTest, MoversPassThroughEachOtherOnlyWhenOneIgnoresCollisions) {
    auto& a = Walker({0, 1, 0});
    auto& other = GameObject::Create("Other");
    other.SetPosition({2, 1, 0});
    auto& b = other.AddComponent<CharacterMover3D>();
    EXPECT_TRUE(a.Move({4, 0, 0}));
    EXPECT_LT(a.Owner().Position().x, 1.0f);
    // The flag goes off on the mover standing in the way, not on the one that moves, and that is
    // enough to let a through to x 4.
    b.detectCollisions = false;
    a.Teleport({0, 1, 0});
    EXPECT_FALSE(a.Move({4, 0, 0}));
    EXPECT_FLOAT_EQ(a.Owner().Position().x, 4.0f);
}

}  // namespace
}  // namespace enginetest
