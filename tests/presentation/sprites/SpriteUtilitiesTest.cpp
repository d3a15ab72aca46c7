// The small sprite utilities: sorting order, direction animation, skin sheets, the outline.
#include "engine/core/SceneManager.hpp"
#include "engine/render/Animator.hpp"
#include "presentation/sprites/CustomOutline.hpp"
#include "presentation/sprites/FourDirectionAnimation.hpp"
#include "presentation/sprites/Mob.hpp"
#include "presentation/sprites/OrderInLayer_Moving.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using namespace zarvo;

class SpriteUtilitiesTest : public PresentationTest {};

TEST_F(SpriteUtilitiesTest, SortingOrderAndDirectionFollowTheTable) {
    EXPECT_EQ(OrderInLayer_Moving::OrderFor(1.2345f), -1234);
    EXPECT_EQ(OrderInLayer_Moving::OrderFor(-0.5f), 500);
    auto& animator = GameObject::Create("Walker").AddComponent<Animator>();
    struct Case {
        float h, v;
        bool moving;
        int direction;
    };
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
    std::vector<UIVertex> verts(12);
    for (std::size_t i = 0; i < verts.size(); ++i) verts[i].position = {static_cast<float>(i), 0};
    outline.ModifyMesh(verts);
    ASSERT_EQ(verts.size(), 12u * 9);
    const std::size_t last = 12 * 8;  // the graphic itself, drawn last
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(verts[last + i].position.x, static_cast<float>(i));
        const bool glint = i % 6 == 5 || i % 6 == 0 || i % 6 == 1;
        EXPECT_EQ(verts[last + i].color == Color::Red(), glint) << i;
    }
    EXPECT_EQ(verts[0].position, (Vector2{3, 3})) << "first shadow at (d, d)";
    EXPECT_EQ(verts[12 * 7].position, (Vector2{0, -4.5f})) << "last shadow at (0, -1.5 d)";
}

}  // namespace
}  // namespace presentationtest
