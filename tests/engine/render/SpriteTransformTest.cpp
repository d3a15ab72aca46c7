// Sprites under their object's transform: bounds around the turned and scaled quad
// about the pivot.
#include "engine/core/GameObject.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;

class SpriteTransformTest : public EngineTest {};

TEST_F(SpriteTransformTest, BoundsHoldTheTurnedScaledQuadAboutThePivot) {
    auto& o = GameObject::Create("Sprite");
    o.SetPosition({10, 0, 0});
    auto& r = o.AddComponent<SpriteRenderer>();
    // 2 × 1 world units with the pivot at the bottom centre.
    r.sprite = std::make_shared<Sprite>(Sprite{"s", "", 0, 0, 64, 32, {0.5f, 0}, 32});
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 scale;
        float spriteRotation;
        Vector3 center, size;
    };
    const Case cases[] = {
        {"plain", Quaternion::Identity(), {1, 1, 1}, 0, {10, 0.5f, 0}, {2, 1, 0}},
        {"object turned 90", Quaternion::AngleAxis(90, {0, 0, 1}), {1, 1, 1}, 0, {9.5f, 0, 0}, {1, 2, 0}},
        {"sprite turned 90", Quaternion::Identity(), {1, 1, 1}, 90, {9.5f, 0, 0}, {1, 2, 0}},
        {"object scaled", Quaternion::Identity(), {3, 2, 1}, 0, {10, 1, 0}, {6, 2, 0}},
        {"turned about y", Quaternion::AngleAxis(90, {0, 1, 0}), {1, 1, 1}, 0, {10, 0.5f, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        o.SetLocalRotation(c.rotation);
        o.SetLocalScale(c.scale);
        r.rotation = c.spriteRotation;
        const Bounds b = r.GetBounds();
        for (auto [got, want] : {std::pair{b.center, c.center}, std::pair{b.Size(), c.size}}) {
            EXPECT_NEAR(got.x, want.x, 1e-4) << c.name;
            EXPECT_NEAR(got.y, want.y, 1e-4) << c.name;
            EXPECT_NEAR(got.z, want.z, 1e-4) << c.name;
        }
    }
}

}  // namespace
}  // namespace enginetest
