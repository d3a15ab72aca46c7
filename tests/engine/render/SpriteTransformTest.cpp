// Sprites under their object's transform: bounds around the turned and scaled quad
// about the pivot, and the drawing of that quad seen along z.
#include "engine/core/GameObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;

// Keeps the arguments of the last sprite drawn.
class LastSprite final : public RenderBackend {
public:
    // Overwritten by every sprite drawn, so a test reads these fields right after a single Draw.
    RectF dst;
    bool flipX = false;
    float angle = 0;

    const char* Name() const override { return "last sprite"; }
    void BeginFrame(Color) override {}
    void DrawSprite(const Sprite&, const RectF& d, Color, bool fx, bool, float a) override {
        dst = d;
        flipX = fx;
        angle = a;
    }
    void FillRect(const RectF&, Color) override {}
    void DrawGeometry(const Sprite*, const std::vector<UIVertex>&) override {}
    void DrawLine(Vector2, Vector2, Color) override {}
    void DrawText(std::string_view, Vector2, const TextStyle&) override {}
    Vector2 MeasureText(std::string_view, const TextStyle&) override { return {}; }
    void SetClip(const RectF*) override {}
    void Present() override {}
};

class SpriteTransformTest : public EngineTest {};

TEST_F(SpriteTransformTest, BoundsHoldTheTurnedScaledQuadAboutThePivot) {
    auto& o = GameObject::Create("Sprite");
    o.SetPosition({10, 0, 0});
    auto& r = o.AddComponent<SpriteRenderer>();
    // 2 × 1 world units with the pivot at the bottom centre.
    r.sprite = std::make_shared<Sprite>(Sprite{"s", "", 0, 0, 64, 32, {0.5f, 0}, 32});
    // Each case sets the object's rotation, its scale and the sprite's own rotation together, so
    // nothing carries over from the case before.
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 scale;
        float spriteRotation;
        Vector3 center, size;
    };
    // The plain quad spans x -1 to 1 and y 0 to 1 about the pivot. A quarter turn about z sends
    // (x, y) to (-y, x), so it spans x -1 to 0 and y -1 to 1: centre 9.5, size 1 by 2. Turning the
    // sprite instead of the object must give the same. About y the width of 2 goes into depth and
    // leaves none along x.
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
            // A tolerance is needed because a quarter turn computed in floats leaves tiny
            // remainders instead of exact zeros.
            EXPECT_NEAR(got.x, want.x, 1e-4) << c.name;
            EXPECT_NEAR(got.y, want.y, 1e-4) << c.name;
            EXPECT_NEAR(got.z, want.z, 1e-4) << c.name;
        }
    }
}

TEST_F(SpriteTransformTest, DrawingShowsTheTurnSeenAlongZ) {
    auto& camera = GameObject::Create("Camera").AddComponent<Camera>();
    LastSprite backend;
    // At 10 pixels per unit the 2 by 1 sprite is drawn 20 by 10. The context carries the recording
    // back end, so no window is needed.
    const DrawContext context{backend, camera, 10, {0, 0}, {0, 0, 0}};
    auto& o = GameObject::Create("Sprite");
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = std::make_shared<Sprite>(Sprite{"s", "", 0, 0, 64, 32, {0.5f, 0.5f}, 32});  // 2 × 1 units
    struct Case {
        const char* name;
        Quaternion rotation;
        float angle, width;
        bool flipX;
    };
    // A turn about z is passed on as an angle and leaves the rectangle's size alone. A turn about
    // y shows as a width scaled by its cosine: 60 degrees gives 20 * 0.5 = 10. At 180 degrees the
    // cosine is -1, so the width stays 20 and the sign becomes a horizontal flip.
    const Case cases[] = {
        {"plain", Quaternion::Identity(), 0, 20, false},
        {"about z", Quaternion::AngleAxis(90, {0, 0, 1}), 90, 20, false},
        {"about y by 60: narrower", Quaternion::AngleAxis(60, {0, 1, 0}), 0, 10, false},
        {"about y by 180: its back", Quaternion::AngleAxis(180, {0, 1, 0}), 0, 20, true},
    };
    for (const Case& c : cases) {
        o.SetLocalRotation(c.rotation);
        r.Draw(context);
        EXPECT_NEAR(backend.angle, c.angle, 1e-3) << c.name;
        EXPECT_NEAR(backend.dst.w, c.width, 1e-3) << c.name;
        // No case tilts the sprite about x, so the height stays 10 throughout.
        EXPECT_NEAR(backend.dst.h, 10, 1e-3) << c.name;
        EXPECT_EQ(backend.flipX, c.flipX) << c.name;
    }
}

}  // namespace
}  // namespace enginetest
