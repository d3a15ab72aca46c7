// The small sprite utilities: sorting order, direction animation, skin sheets, the outline.
#include "engine/core/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/time/Time.hpp"
#include "presentation/sprites/CustomOutline.hpp"
#include "presentation/sprites/DefaultVelocity.hpp"
#include "presentation/sprites/Eight_Direction_Movement.hpp"
#include "presentation/sprites/FourDirectionAnimation.hpp"
#include "presentation/sprites/Mob.hpp"
#include "presentation/sprites/NavmeshPath2DGizmo.hpp"
#include "presentation/sprites/OrderInLayer_Moving.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using namespace zarvo;

// Exercises small, separate sprite helpers, some as plain static functions and others as
// components that need frames to act. Component tests build an object, set its public fields, run
// frames and read the effect from a neighbouring component such as the animator or the body.
// Input, the log and the debug lines are shared state, so those tests clear or feed them around
// the frames they measure.
class SpriteUtilitiesTest : public PresentationTest {};

TEST_F(SpriteUtilitiesTest, SortingOrderAndDirectionFollowTheTable) {
    // -1000 × 1.2345 is -1234.5 and the fraction is dropped. A lower position gives a higher
    // order, so it is drawn in front.
    EXPECT_EQ(OrderInLayer_Moving::OrderFor(1.2345f), -1234);
    EXPECT_EQ(OrderInLayer_Moving::OrderFor(-0.5f), 500);
    auto& animator = GameObject::Create("Walker").AddComponent<Animator>();
    struct Case {
        float h, v;
        bool moving;
        int direction;
    };
    // The larger axis picks the direction and a tie goes sideways: (1, 1) gives 4. The last case
    // has no input and keeps the 1 set by the case before it, so it must stay behind an upward
    // one.
    for (Case c : {Case{1, 1, true, 4}, {0, -1, true, 3}, {-1, 0.5f, true, 2}, {0.2f, 1, true, 1}, {0, 0, false, 1}}) {
        FourDirectionAnimation(c.h, c.v, animator);
        EXPECT_EQ(animator.GetBool("IsMoving"), c.moving) << c.h << "," << c.v;
        EXPECT_EQ(animator.GetInteger("Direction"), c.direction) << c.h << "," << c.v;
    }
}

TEST_F(SpriteUtilitiesTest, MobLoadsItsSkinSheetOnlyWhenThePathChanges) {
    auto& o = GameObject::Create("Mob");
    o.AddComponent<engine::Image>().sprite = SpriteLibrary::Find("sprites/slime.json", "slime_idle_0");
    o.AddComponent<Animator>().SetControllerPath("animations/Slime.json");
    auto& mob = o.AddComponent<Mob>();
    mob.Skin = "B";
    // Several frames with the same skin, so a reload on every frame would push the count past 2.
    Frames(3, 0.1);
    EXPECT_EQ(mob._path, "Mob/SlimeB");
    EXPECT_EQ(mob.loads, 2) << "the default skin at creation, then B once";
    mob.Skin = "C";
    Frames(2, 0.1);
    EXPECT_EQ(mob.loads, 3);
}

TEST_F(SpriteUtilitiesTest, OutlineDrawsEightShadowsUnderTheGraphicAndColoursTheGlint) {
    auto& outline = GameObject::Create("Label").AddComponent<CustomOutline>();
    outline.glintEffect = true;
    outline.glintVertex = 0;
    outline.glintWidth = 1;
    outline.glintColor = Color::Red();
    // Two groups of six vertices, each on its own x, so a copy can be traced back to its source
    // vertex.
    std::vector<UIVertex> verts(12);
    for (std::size_t i = 0; i < verts.size(); ++i) verts[i].position = {static_cast<float>(i), 0};
    outline.ModifyMesh(verts);
    // Eight shadow copies and the original: 12 × 9 = 108 vertices.
    ASSERT_EQ(verts.size(), 12u * 9);
    const std::size_t last = 12 * 8;  // the graphic itself, drawn last
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(verts[last + i].position.x, static_cast<float>(i));
        // The glint is centred on vertex 0 and reaches one to either side, wrapping within each
        // group of six: 5, 0 and 1 are red, and so are 11, 6 and 7.
        const bool glint = i % 6 == 5 || i % 6 == 0 || i % 6 == 1;
        EXPECT_EQ(verts[last + i].color == Color::Red(), glint) << i;
    }
    // Vertex 0 started at the origin, so its position in a copy is that copy's offset, here with
    // the default d of 3.
    EXPECT_EQ(verts[0].position, (Vector2{3, 3})) << "first shadow at (d, d)";
    EXPECT_EQ(verts[12 * 7].position, (Vector2{0, -4.5f})) << "last shadow at (0, -1.5 d)";
}

TEST_F(SpriteUtilitiesTest, EightDirectionMovementPushesItsBodyAndTurnsTheAnimation) {
    auto& walker = GameObject::Create("Walker");
    auto& body = walker.AddComponent<Rigidbody2D>();
    auto& animator = walker.AddComponent<Animator>();
    walker.AddComponent<Eight_Direction_Movement>().playerAnimatior = &animator;
    // The key is fed after the input frame begins and stays down through both frames.
    Input::BeginFrame();
    Input::FeedKey(Key::D, true);
    const double step = Time::FixedDeltaTime();
    Frames(1, step);
    Frames(1, step);  // the axes read in the frame before reach the physics step
    // One step's worth of force although two frames ran: velocity = 50 / 1 × step.
    EXPECT_NEAR(body.velocity.x, 50 * step, 1e-5) << "a force of 50 on a body of mass 1";
    EXPECT_EQ(animator.GetInteger("Direction"), 4);
    EXPECT_TRUE(animator.GetBool("IsMoving"));
    // Input is static, so a key left down would reach later tests.
    Input::Reset();
}

TEST_F(SpriteUtilitiesTest, DefaultVelocityStartsTheBodyAndThePathDrawingFollowsItsAgent) {
    auto& mover = GameObject::Create("Mover");
    auto& body = mover.AddComponent<Rigidbody2D>();
    auto& start = mover.AddComponent<DefaultVelocity>();
    start.rigidBody = &body;
    start.velocity = {2, -1};
    // No body is assigned here; the component must report it by the object's name.
    GameObject::Create("Loose").AddComponent<DefaultVelocity>().velocity = {1, 1};
    Frames(1, 0.25);
    EXPECT_EQ(body.velocity, (Vector2{2, -1}));
    EXPECT_TRUE(Logged("DefaultVelocity on 'Loose' has no 2D body"));

    struct Case {
        NavMeshPathStatus status;
        Color color;
    };
    for (Case c : {Case{NavMeshPathStatus::PathInvalid, Color::Red()},
                   {NavMeshPathStatus::PathPartial, Color::Yellow()},
                   {NavMeshPathStatus::PathComplete, Color::White()}})
        EXPECT_EQ(NavmeshPath2DGizmo::PathColor(c.status), c.color);
    auto& walker = GameObject::Create("Walker");
    auto& gizmo = GameObject::Create("Gizmo").AddComponent<NavmeshPath2DGizmo>();
    gizmo.SetAgent(&walker.AddComponent<NavMeshAgent2D>());
    // Drops lines queued earlier, so the count belongs to the next frame alone.
    DebugDraw::Clear();
    Frames(1, 0.25);
    EXPECT_EQ(DebugDraw::Pending(), 1u) << "no path corners: only the velocity line";
    Destroy(walker);
    Frames(1, 0.25);
    // The frame that carries out the destruction may still queue a line; clearing afterwards
    // leaves the next frame to be judged by itself.
    DebugDraw::Clear();
    Frames(1, 0.25);
    EXPECT_EQ(gizmo.Agent(), nullptr);
    EXPECT_EQ(DebugDraw::Pending(), 0u) << "nothing once the agent's object is gone";
}

}  // namespace
}  // namespace presentationtest
