// An image's triangles for mesh effects: two per quad in the documented corner order, the
// fill cutting both the rectangle and the part of the sprite shown.
#include "engine/core/GameObject.hpp"
#include "engine/render/NullBackend.hpp"
#include "engine/widgets/Image.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;

class ImageMeshTest : public EngineTest {};

TEST_F(ImageMeshTest, QuadCornersAndTextureFollowTheFill) {
    NullBackend backend;
    auto& image = GameObject::Create("Image").AddComponent<engine::Image>();
    image.color = Color(1, 0.5f, 0, 0.8f);
    struct Case {
        engine::Image::Fill fill;
        float amount;
        RectF rect;  // the quad's screen rectangle
        Vector2 uvTopLeft, uvBottomRight;
    };
    // The amount scales both the rectangle and the texture range. Horizontal 0.25 keeps 100 * 0.25
    // = 25 pixels of width and ends u at 0.25. Vertical 0.4 keeps the bottom 50 * 0.4 = 20 pixels,
    // so y moves from 20 to 50 and v starts at 1 - 0.4 = 0.6. Fill None ignores its 0.3.
    const Case cases[] = {
        {engine::Image::Fill::None, 0.3f, {10, 20, 100, 50}, {0, 0}, {1, 1}},
        {engine::Image::Fill::Horizontal, 0.25f, {10, 20, 25, 50}, {0, 0}, {0.25f, 1}},
        {engine::Image::Fill::Vertical, 0.4f, {10, 50, 100, 20}, {0, 0.6f}, {1, 1}},
    };
    for (const Case& c : cases) {
        image.fill = c.fill;
        image.fillAmount = c.amount;
        std::vector<UIVertex> mesh;
        SpriteRef texture;
        ASSERT_TRUE(image.BuildMesh({backend, {10, 20, 100, 50}, 1, 0.5f}, mesh, texture));
        ASSERT_EQ(mesh.size(), 6u);
        const Vector2 tl{c.rect.x, c.rect.y}, br{c.rect.x + c.rect.w, c.rect.y + c.rect.h};
        // Vertices 0 and 5 are both the top-left corner, and 2 and 3 both the bottom-right,
        // because the two triangles meet along that diagonal.
        for (int k : {0, 5}) {
            EXPECT_NEAR(mesh[k].position.x, tl.x, 1e-4);
            EXPECT_NEAR(mesh[k].position.y, tl.y, 1e-4);
            EXPECT_NEAR(mesh[k].uv.y, c.uvTopLeft.y, 1e-4);
        }
        for (int k : {2, 3}) {
            EXPECT_NEAR(mesh[k].position.x, br.x, 1e-4);
            EXPECT_NEAR(mesh[k].position.y, br.y, 1e-4);
            EXPECT_NEAR(mesh[k].uv.x, c.uvBottomRight.x, 1e-4);
        }
        // The image's alpha 0.8 times the opacity 0.5 passed to BuildMesh gives 0.4.
        EXPECT_FLOAT_EQ(mesh[1].color.a, 0.4f) << "the canvas groups' opacity applies";
    }
    image.fill = engine::Image::Fill::Horizontal;
    image.fillAmount = 0;
    // Starts with three stale vertices, so the empty result shows that BuildMesh clears the vector
    // even when it has nothing to add.
    std::vector<UIVertex> mesh(3);
    SpriteRef texture;
    EXPECT_TRUE(image.BuildMesh({backend, {0, 0, 10, 10}, 1, 1}, mesh, texture));
    EXPECT_TRUE(mesh.empty()) << "an empty fill shows nothing";
}

}  // namespace
}  // namespace enginetest
