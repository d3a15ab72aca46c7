// Widgets drawn through the outline: an image's own triangles with eight shadow copies
// under it (drawn by the SDL back end with the software renderer), and a text label, which
// has no mesh, drawn once per shadow and once itself.
#include <array>
#include <cstdlib>

#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/NullBackend.hpp"
#include "engine/render/SdlBackend.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "presentation/sprites/CustomOutline.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using zarvo::CustomOutline;

// Puts one widget with an outline on a canvas and checks what reaches the render back end, once as
// real pixels and once as a count of text draws. Each test installs its own back end and the event
// system first, then builds the widget through the helpers, runs a frame and inspects the result.
// Widgets share a canvas that is made on first use.
class OutlineDrawingTest : public PresentationTest {
protected:
    // The back end and event system are static state set by the tests; dropping them here also
    // covers a test that an ASSERT ends early.
    void TearDown() override {
        EventSystem::Reset();
        Graphics::Reset();
        PresentationTest::TearDown();
    }
    GameObject& Widget(const char* name) {
        if (!canvas) {
            canvas = &GameObject::Create("Canvas");
            // The same size as the window, so one canvas unit is one pixel.
            canvas->AddComponent<Canvas>().referenceResolution = {320, 240};
        }
        auto& o = GameObject::Create(name, canvas);
        // Covers x 140 to 180 and y 100 to 140, so its centre (160, 120) lies on the row and
        // column scanned for white.
        o.AddComponent<RectTransform>().SetTopLeft({140, 100}, {40, 40});
        return o;
    }
    CustomOutline& Outline(GameObject& o) {
        auto& outline = o.AddComponent<CustomOutline>();
        // The offset d: diagonal shadows move by 3, straight ones by 1.5 × 3 = 4.5.
        outline.m_size = 3;
        outline.effectColor = Color::Red();
        return outline;
    }
    GameObject* canvas = nullptr;
};

TEST_F(OutlineDrawingTest, ImageGetsARedRimOfItsOwnShapeUnderIt) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // Falls back to SDL's dummy video driver when there is no display; both variables must be set
    // before the window opens.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto backend = SdlBackend::Open("outline", 320, 240);
    ASSERT_TRUE(backend) << "no window could be opened";
    Graphics::SetBackend(std::move(backend));
    EventSystem::Install();
    GameObject::Create("Main Camera").AddComponent<Camera>().backgroundColor = Color::Black();
    auto& image = Widget("Image");
    image.AddComponent<engine::Image>().color = Color::White();
    Outline(image);
    Frames(1, 0.02);
    Screenshot shot;
    ASSERT_TRUE(Graphics::Capture(shot));
    auto at = [&](int x, int y) {
        // Rows follow one another from the top, four bytes to a pixel; alpha is left out of the
        // comparison.
        const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return std::array<int, 3>{shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
    };
    // The white square's extent along its middle row and column.
    const std::array<int, 3> white{255, 255, 255};
    // The edges are measured, so the probes below stay relative to where the square was really
    // drawn. -1 means no white found.
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < shot.width; ++x) {
        if (at(x, 120) != white) continue;
        if (left < 0) left = x;
        right = x;
    }
    for (int y = 0; y < shot.height; ++y) {
        if (at(160, y) != white) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    ASSERT_GE(left, 0) << "the image itself is drawn on top";
    EXPECT_EQ(right - left + 1, 40);
    EXPECT_EQ(bottom - top + 1, 40);
    const std::array<int, 3> red{255, 0, 0}, black{0, 0, 0};
    EXPECT_EQ(at(left - 2, (top + bottom) / 2), red) << "the shadows reach 1.5 d beside it";
    EXPECT_EQ(at(right + 2, (top + bottom) / 2), red);
    EXPECT_EQ(at((left + right) / 2, top - 2), red);
    EXPECT_EQ(at(left - 2, top - 2), red) << "and d across the corners";
    // 8 pixels out is well past the 4.5 of the farthest shadow.
    EXPECT_EQ(at(left - 8, (top + bottom) / 2), black) << "but no farther";
}

TEST_F(OutlineDrawingTest, LabelWithoutAMeshIsDrawnOncePerShadowAndOnceItself) {
    // Graphics takes ownership; the plain pointer is kept to read the counters and is valid while
    // this back end stays installed.
    auto* null = new NullBackend();
    Graphics::SetBackend(std::unique_ptr<RenderBackend>(null));
    EventSystem::Install();
    auto& text = Widget("Text");
    text.AddComponent<Label>().text = "테두리";
    auto& outline = Outline(text);
    Frames(1, 0.02);
    Graphics::DrawFrame();
    // Eight shadows and the label itself.
    EXPECT_EQ(null->LastFrame().texts, 9);
    outline.SetEnabled(false);
    Graphics::DrawFrame();
    EXPECT_EQ(null->LastFrame().texts, 1) << "a disabled effect leaves the widget as it is";
}

}  // namespace
}  // namespace presentationtest
