// The object transform: positions, rotations and scales composed up the parents and
// inverted for the setters, turns about a point, re-parenting, and the scene keys.
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneReader.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Compares with a tolerance, because turning by sines and cosines leaves small float errors. The
// label tells which case failed, since one table row runs through several checks.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, ChildrenFollowTheTurnsAndScalesOfTheirParents) {
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 scale;
        Vector3 childWorld;  // of the child at local (1, 0, 0) under a parent at (10, 0, 0)
    };
    // A child's point is scaled, then turned, then moved by its parent. For "90 about z, scale 2"
    // the local (1, 0, 0) becomes (2, 0, 0), turns to (0, 2, 0) and lands at (10, 2, 0). For
    // "euler z 180" the x scale of 3 gives (3, 0, 0), then (-3, 0, 0), then 7 on x.
    const Case cases[] = {
        {"plain", Quaternion::Identity(), {1, 1, 1}, {11, 0, 0}},
        {"90 about z", Quaternion::AngleAxis(90, {0, 0, 1}), {1, 1, 1}, {10, 1, 0}},
        {"90 about z, scale 2", Quaternion::AngleAxis(90, {0, 0, 1}), {2, 2, 2}, {10, 2, 0}},
        {"90 about y", Quaternion::AngleAxis(90, {0, 1, 0}), {1, 1, 1}, {10, 0, -1}},
        {"euler z 180", Quaternion::Euler({0, 0, 180}), {3, 1, 1}, {7, 0, 0}},
    };
    for (const Case& c : cases) {
        auto& parent = GameObject::Create(c.name);
        parent.SetPosition({10, 0, 0});
        parent.SetLocalRotation(c.rotation);
        parent.SetLocalScale(c.scale);
        auto& child = GameObject::Create("Child", &parent);
        child.SetLocalPosition({1, 0, 0});
        ExpectNear(child.Position(), c.childWorld, c.name);
        // The setter inverts the chain, and a grandchild composes once more.
        child.SetPosition({4, 5, 6});
        // With "90 about z, scale 2" the setter has to store local (2.5, 3, 3): the offset (-6, 5,
        // 6) turned back is (5, 6, 6), then halved.
        ExpectNear(child.Position(), {4, 5, 6}, c.name);
        auto& grandchild = GameObject::Create("Grandchild", &child);
        grandchild.SetPosition({-2, 3, 1});
        ExpectNear(grandchild.Position(), {-2, 3, 1}, c.name);
        ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({1, 2, 3})), {1, 2, 3}, c.name);
    }
}

TEST_F(TransformTest, WorldRotationAxesTurnsAboutAPointAndReparentingKeepTheWorldPose) {
    auto& parent = GameObject::Create("Parent");
    parent.SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
    auto& child = GameObject::Create("Child", &parent);
    child.SetLocalRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
    // The two 90 degree turns add up to 180, so both axes point backwards.
    ExpectNear(child.Right(), {-1, 0, 0}, "two quarter turns");
    ExpectNear(child.Up(), {0, -1, 0}, "two quarter turns");
    EXPECT_NEAR(child.Rotation().AngleZ(), 180, 1e-3);

    auto& spinner = GameObject::Create("Spinner");
    spinner.SetPosition({2, 0, 0});
    // Swings the position about the point and turns the object by the same angle; the two checks
    // below cover one half each.
    spinner.RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(spinner.Position(), {0, 0, -2}, "swung round the origin");
    ExpectNear(spinner.Forward(), {1, 0, 0}, "turned with the swing");
    spinner.RotateAround(spinner.Position(), {0, 1, 0}, 90);
    ExpectNear(spinner.Position(), {0, 0, -2}, "a turn through its own position leaves it in place");
    ExpectNear(spinner.Forward(), {0, 0, -1}, "a half turn in all");

    // The parent still has its quarter turn, so the new child meets a move, a turn and a scale at
    // once. To stay at (1, 2, 0) with 30 degrees it needs local position (-1.5, 2, 0) and a local
    // turn of -60 degrees.
    parent.SetPosition({5, 5, 0});
    parent.SetLocalScale({2, 2, 2});
    auto& loose = GameObject::Create("Loose");
    loose.SetPosition({1, 2, 0});
    loose.SetRotation(Quaternion::AngleAxis(30, {0, 0, 1}));
    ASSERT_TRUE(loose.SetParent(&parent));
    ExpectNear(loose.Position(), {1, 2, 0}, "re-parenting keeps the world position");
    EXPECT_NEAR(loose.Rotation().AngleZ(), 30, 1e-3) << "and the world rotation";
    // The object's own scale is not divided by the parent's, so its world scale grows from 1 to 2.
    ExpectNear(loose.LossyScale(), {2, 2, 2}, "the scale stays local");
}

TEST_F(TransformTest, SceneObjectsReadTheirRotationAndScale) {
    std::string error;
    // "rotation" is given as Euler angles in degrees. Read hands back the scene itself, so the
    // roots are checked by index without loading it through SceneManager.
    auto scene = engine::SceneReader::Read("T", R"({"objects": [{"name": "A", "rotation": [0, 0, 90], "scale": [2, 3]},
                             {"name": "B", "scale": [1, 2, 3]}]})",
                                           "T.json", error);
    ASSERT_TRUE(scene) << error;
    const GameObject& a = scene->Root(0);
    EXPECT_NEAR(a.Rotation().AngleZ(), 90, 1e-3);
    EXPECT_EQ(a.LocalScale(), (Vector3{2, 3, 1})) << "two values leave z at 1";
    EXPECT_EQ(scene->Root(1).LocalScale(), (Vector3{1, 2, 3}));
    // A value of the wrong kind gives no scene, and the message quotes the key.
    EXPECT_FALSE(engine::SceneReader::Read("T", R"({"objects": [{"name": "A", "rotation": "up"}]})", "T.json", error));
    EXPECT_NE(error.find("\"rotation\""), std::string::npos) << error;
}

}  // namespace
}  // namespace enginetest
