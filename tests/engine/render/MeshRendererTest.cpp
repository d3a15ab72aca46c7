// Meshes seen by a perspective camera: projection, back faces, the near plane, and the
// painting order of several meshes.
#include "engine/render/MeshRenderer.hpp"

#include <gtest/gtest.h>

#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;

// Keeps every triangle corner drawn, in order.
class Triangles final : public RenderBackend {
public:
    std::vector<UIVertex> corners;
    int calls = 0;

    const char* Name() const override { return "triangles"; }
    void BeginFrame(Color) override {}
    void DrawSprite(const Sprite&, const RectF&, Color, bool, bool, float) override {}
    void FillRect(const RectF&, Color) override {}
    void DrawGeometry(const Sprite*, const std::vector<UIVertex>& t) override {
        corners.insert(corners.end(), t.begin(), t.end());
        ++calls;
    }
    void DrawLine(Vector2, Vector2, Color) override {}
    void DrawText(std::string_view, Vector2, const TextStyle&) override {}
    Vector2 MeasureText(std::string_view, const TextStyle&) override { return {}; }
    void SetClip(const RectF*) override {}
    void Present() override {}
};

class MeshRendererTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(800, 600);
        auto& o = GameObject::Create("Main Camera");
        o.SetPosition({0, 0, -5});
        camera = &o.AddComponent<Camera>();
        camera->orthographic = false;
        camera->fieldOfView = 90;  // the screen's half height is one unit of height per unit of depth
    }
    MeshRenderer& BoxAt(Vector3 at, Color color) {
        auto& o = GameObject::Create("Box");
        o.SetPosition(at);
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetShape("Box");
        r.SetSize({2, 2, 2});
        r.lit = false;
        r.GetMaterial().SetColor(Material::kColor, color);
        return r;
    }
    std::size_t Draw() {
        const DrawContext context{backend, *camera, 1, {400, 300}, camera->Owner().Position()};
        return MeshRenderer::DrawAll(Renderer::Visible(), context);
    }
    Camera* camera = nullptr;
    Triangles backend;
};

TEST_F(MeshRendererTest, BoxShowsOnlyItsFacesTowardsTheCameraInPerspective) {
    BoxAt({0, 0, 0}, Color::White());
    // Straight ahead only the near face (two triangles) at depth 4 faces the camera.
    ASSERT_EQ(Draw(), 2u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const UIVertex& v : backend.corners) {
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
    }
    // One unit at depth 4 is 300 / 4 pixels.
    EXPECT_NEAR(minX, 400 - 75, 0.01);
    EXPECT_NEAR(maxX, 400 + 75, 0.01);
    EXPECT_NEAR(minY, 300 - 75, 0.01);
    EXPECT_NEAR(maxY, 300 + 75, 0.01);
    // Seen from above and to the side three faces show.
    backend.corners.clear();
    camera->Owner().SetPosition({-4, 4, -5});
    camera->Owner().SetRotation(Quaternion::Euler({35, 35, 0}));
    EXPECT_EQ(Draw(), 6u);
}

TEST_F(MeshRendererTest, NearerMeshesPaintOverFartherOnesAndTheNearPlaneClips) {
    BoxAt({0, 0, 0}, Color{1, 0, 0, 1});
    auto& far = BoxAt({0.5f, 0, 6}, Color{0, 0, 1, 1});  // made second, but farther: painted first
    ASSERT_EQ(Draw(), 4u);
    EXPECT_EQ(backend.corners.front().color.b, 1.0f);
    EXPECT_EQ(backend.corners.back().color.r, 1.0f);
    EXPECT_EQ(backend.calls, 1);  // no texture: one call
    // A lower sorting order goes under whatever its depth.
    backend.corners.clear();
    far.sortingOrder = 1;
    Draw();
    EXPECT_EQ(backend.corners.front().color.r, 1.0f);
    EXPECT_EQ(backend.corners.back().color.b, 1.0f);
    far.sortingOrder = 0;
    // A face through the near plane (0.3 ahead, at z −0.8) keeps the part beyond it: the
    // box's left face, seen from its left, spans z −1 to 1.
    far.Owner().SetActive(false);
    backend.corners.clear();
    camera->Owner().SetPosition({-1.5f, 0, -1.1f});
    ASSERT_EQ(Draw(), 3u);  // one of its triangles is cut to a quad, the other to a triangle
    for (const UIVertex& v : backend.corners) {
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
        // Depth 0.3 to 2.1 at 0.5 units to the right: 500 to about 71 pixels right of centre.
        EXPECT_GT(v.position.x, 400 + 71 - 1);
        EXPECT_LT(v.position.x, 400 + 500 + 1);
    }
    // An orthographic camera draws no meshes.
    camera->orthographic = true;
    EXPECT_EQ(Draw(), 0u);
}

TEST_F(MeshRendererTest, WorldToScreenPointFollowsThePerspectiveView) {
    EXPECT_NEAR(camera->WorldToScreenPoint({1, 1, -1}).x, 400 + 75, 1e-3);
    EXPECT_NEAR(camera->WorldToScreenPoint({1, 1, -1}).y, 300 - 75, 1e-3);
    // Turned 90° about y the camera looks along +x: a point ahead sits at the centre.
    camera->Owner().SetRotation(Quaternion::AngleAxis(90, {0, 1, 0}));
    const Vector2 ahead = camera->WorldToScreenPoint({5, 0, -5});
    EXPECT_NEAR(ahead.x, 400, 1e-3);
    EXPECT_NEAR(ahead.y, 300, 1e-3);
}

}  // namespace
}  // namespace enginetest
