// A small scene drawn by the SDL back end with the software renderer (under Xvfb, or
// SDL's dummy video driver without a display) and compared with a reference image: a
// tilemap, sprites in sorting order with a faded one, a Korean text line with an outline
// and a widget panel. ZARVO_UPDATE_REFERENCE=1 writes the reference anew.
#include <cstdlib>
#include <filesystem>

#include <imgui.h>

#include "engine/render/Camera.hpp"
#include "engine/render/DevOverlay.hpp"
#include "engine/render/FontLocator.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/PngFile.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/SdlBackend.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/render/Tilemap.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;

// Draws small scenes through the real SDL back end and judges the pixels read back from it. The
// set-up chooses SDL's drivers through environment variables before it opens a 320 by 240 window,
// and each test then builds its objects, runs one frame and looks at the result. One test compares
// with the image at this path in the source tree, two examine pixels directly, and one checks only
// the order in which renderers are listed.
const std::string kReference = std::string(ZARVO_SOURCE_DIR) + "/tests/engine/render/reference/scene.png";

class ScreenshotTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // SDL reads its driver choice from the environment, so these variables must be set before
        // the window is opened. Software rendering keeps the pixels independent of the graphics
        // card.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);  // no desktop services in tests
        // Only without a display, so that a run under Xvfb keeps its real window.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto backend = SdlBackend::Open("screenshot", 320, 240);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(backend) << "no window could be opened";
        Graphics::SetBackend(std::move(backend));
        EventSystem::Install();
    }
    void TearDown() override {
        // Overlays are static state and the overlay test does not remove its own, so it would
        // otherwise be drawn into the next test's capture.
        DevOverlay::Clear();
        EventSystem::Reset();
        Application::Reset();
        Graphics::Reset();
        EngineTest::TearDown();
    }

    void BuildScene() {
        auto& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0, 0, -10});
        auto& camera = cam.AddComponent<Camera>();
        // The size is half the view's height: 240 / (2 * 3.75) = 32 pixels per unit, which makes
        // the view 10 by 7.5 units.
        camera.orthographicSize = 3.75f;  // 32 pixels per unit on a 240-pixel-high view
        camera.backgroundColor = Color::Black();

        auto& ground = GameObject::Create("Ground");
        auto& map = ground.AddComponent<Tilemap>();
        map.sortingLayerName = "Background";
        const char* names[] = {"grass", "dirt", "water", "stone"};
        // Ten columns by eight rows, centred on the camera, against a view of 10 by 7.5 units.
        for (int y = -4; y < 4; ++y)
            for (int x = -5; x < 5; ++x) {
                auto tile = std::make_shared<Tile>();
                // The 10 keeps the index from going negative, since % keeps the sign in C++: the
                // lowest cell gives -5 - 4 + 10 = 1, "dirt". The four kinds form diagonal stripes.
                tile->sprite = SpriteLibrary::Find("sprites/tiles.json", names[(x + y + 10) % 4]);
                map.SetTile({x, y}, tile);
            }

        // Front is enabled first but has the higher order: it must cover Back.
        auto& front = GameObject::Create("Front");
        front.SetPosition({0.5f, 0, 0});
        auto& f = front.AddComponent<SpriteRenderer>();
        f.SetSpriteByPath("sprites/slime.json#slime_idle_0");
        f.sortingOrder = 5;
        auto& back = GameObject::Create("Back");
        auto& b = back.AddComponent<SpriteRenderer>();
        b.SetSpriteByPath("sprites/slime.json#slime_walk_0");
        b.scale = {2, 2};
        auto& faded = GameObject::Create("Faded");
        faded.SetPosition({-3, 1, 0});
        auto& fr = faded.AddComponent<SpriteRenderer>();
        fr.SetSpriteByPath("sprites/slime.json#slime_idle_1");
        // An alpha of 0.4 lets the ground show through, so the reference also covers blending.
        fr.GetMaterial().SetColor(Material::kColor, Color(1, 1, 1, 0.4f));

        auto& label = GameObject::Create("Label");
        label.SetPosition({0, 2.5f, 0});
        auto& text = label.AddComponent<TextRenderer>();
        text.text = "안녕하세요 슬라임";
        text.fontSize = 20;
        text.outline = 1;
        // Its layer places the text over the sprites whatever their sorting order, even over Front
        // with its 5.
        text.sortingLayerName = "Foreground";

        auto& canvasObject = GameObject::Create("Canvas");
        auto& canvas = canvasObject.AddComponent<Canvas>();
        // The same size as the window, so canvas units are pixels.
        canvas.referenceResolution = {320, 240};
        auto& panel = GameObject::Create("Panel", &canvasObject);
        panel.AddComponent<RectTransform>().SetTopLeft({8, 176}, {150, 56});
        panel.AddComponent<engine::Image>().color = Color(0.1f, 0.1f, 0.3f, 0.85f);
        auto& bar = GameObject::Create("Bar", &panel);
        // Measured from the panel's corner, so the bar starts at 8 + 6 = 14 and 176 + 36 = 212 on
        // the screen.
        bar.AddComponent<RectTransform>().SetTopLeft({6, 36}, {138, 12});
        auto& fill = bar.AddComponent<engine::Image>();
        fill.color = Color(0.9f, 0.2f, 0.2f, 1);
        fill.fill = engine::Image::Fill::Horizontal;
        // 0.6 of 138 is about 83 pixels of red, matching the caption's 60%.
        fill.fillAmount = 0.6f;
        auto& caption = GameObject::Create("Caption", &panel);
        auto& crt = caption.AddComponent<RectTransform>();
        crt.SetTopLeft({6, 4}, {138, 28});
        auto& l = caption.AddComponent<Label>();
        l.text = "체력 60%";
        l.fontSize = 16;
        l.alignment = Label::Align::Left;
    }
};

TEST_F(ScreenshotTest, SceneMatchesTheReferenceImage) {
    // Without the font the text would differ from the reference, so the test stops here with a
    // clear reason instead of a pixel count.
    ASSERT_FALSE(FontLocator::KoreanFont().empty()) << "NanumGothic is not installed";
    BuildScene();
    Frames(1, 0.02);
    Screenshot shot;
    ASSERT_TRUE(Graphics::Capture(shot));
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 240);
    // The test goes on after writing and compares with the file just saved, so an update run also
    // checks that saving and loading keep the pixels.
    if (std::getenv("ZARVO_UPDATE_REFERENCE")) {
        std::filesystem::create_directories(std::filesystem::path(kReference).parent_path());
        ASSERT_TRUE(PngFile::Save(shot, kReference));
    }
    Screenshot reference;
    ASSERT_TRUE(PngFile::Load(kReference, reference)) << kReference;
    ASSERT_EQ(reference.width, shot.width);
    ASSERT_EQ(reference.height, shot.height);
    // Per pixel, each channel within 8 of the reference; a few glyph edges may differ more.
    int off = 0;
    for (std::size_t i = 0; i < shot.rgba.size(); i += 4) {
        bool same = true;
        // Only red, green and blue are compared; the fourth byte, alpha, is ignored.
        for (int c = 0; c < 3; ++c) same = same && std::abs(int(shot.rgba[i + c]) - int(reference.rgba[i + c])) <= 8;
        off += !same;
    }
    // 320 * 240 / 500 gives 153 pixels, or 0.2 percent of the image.
    const int allowed = shot.width * shot.height / 500;
    // Saved only when the check below is about to fail, so that the two images can be looked at
    // side by side.
    if (off > allowed) PngFile::Save(shot, (std::filesystem::temp_directory_path() / "zarvo-scene-actual.png").string());
    EXPECT_LE(off, allowed) << "differing pixels; the actual image is in the temp folder as zarvo-scene-actual.png";
}

TEST_F(ScreenshotTest, LabelDrawsAColouredRunInItsColourAndTheRestInTheLabels) {
    ASSERT_FALSE(FontLocator::KoreanFont().empty()) << "NanumGothic is not installed";
    auto& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().backgroundColor = Color::Black();
    auto& canvasObject = GameObject::Create("Canvas");
    canvasObject.AddComponent<Canvas>().referenceResolution = {320, 240};
    auto& caption = GameObject::Create("Caption", &canvasObject);
    caption.AddComponent<RectTransform>().SetTopLeft({10, 10}, {300, 60});
    auto& label = caption.AddComponent<Label>();
    // Both runs are the same three letters and so equally wide, which puts the change of colour in
    // the middle of the drawn text.
    label.text = "<color=red>XXX</color>XXX";
    label.fontSize = 40;
    label.alignment = Label::Align::Left;
    label.color = Color(0, 1, 0);
    Frames(1, 0.02);
    Screenshot shot;
    ASSERT_TRUE(Graphics::Capture(shot));
    // Strong pixels by kind, in the left and right halves of the drawn text.
    int red[2] = {0, 0}, green[2] = {0, 0}, other = 0;
    // The bounds start inside out. If no pixel is bright enough they stay at 320 and 0, and the
    // check below reports missing text.
    int left = shot.width, right = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
            // Channels up to 128 are passed over, so dim glyph edges and the black background do
            // not widen the bounds.
            if (p[0] > 128 || p[1] > 128) left = std::min(left, x), right = std::max(right, x);
        }
    ASSERT_LT(left, right) << "no text drawn";
    const int middle = (left + right) / 2;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
            const bool isRed = p[0] > 128 && p[1] < 32 && p[2] < 32, isGreen = p[1] > 128 && p[0] < 32 && p[2] < 32;
            // The comparison serves as the index: 0 for the left half with the middle column, 1
            // for the right half.
            red[x > middle] += isRed;
            green[x > middle] += isGreen;
            // Counts bright pixels of a wrong colour, such as white or yellow. A dim edge like
            // (100, 0, 0) falls in none of the three groups.
            other += !isRed && !isGreen && (p[0] > 128 || p[1] > 128 || p[2] > 128);
        }
    EXPECT_GT(red[0], 100);
    EXPECT_EQ(red[1], 0);
    EXPECT_GT(green[1], 100);
    EXPECT_EQ(green[0], 0);
    EXPECT_EQ(other, 0);
}

TEST_F(ScreenshotTest, DrawingOrderFollowsLayerThenOrderThenEnabling) {
    BuildScene();
    Frames(1, 0.02);
    std::vector<std::string> order;
    for (Renderer* r : Renderer::Visible()) order.push_back(r->Name());
    // Ground is in the Background layer and Label in Foreground. Between them Back and Faded share
    // order 0 and keep the order of enabling, while Front, though enabled before both, comes later
    // for its order 5. The canvas parts are not in this list.
    EXPECT_EQ(order, (std::vector<std::string>{"Ground", "Back", "Faded", "Front", "Label"}));
}

TEST_F(ScreenshotTest, DeveloperOverlaysDrawOverTheFrame) {
    BuildScene();
    Frames(1, 0.02);
    Screenshot plain, withOverlay;
    ASSERT_TRUE(Graphics::Capture(plain));
    // No frame runs between the two captures, so the scene stands still and the window is the only
    // difference.
    DevOverlay::Add([] {
        ImGui::SetNextWindowPos({10, 10});
        ImGui::SetNextWindowSize({150, 80});
        ImGui::Begin("상점");
        ImGui::Text("골드 %d", 120);
        ImGui::End();
    });
    ASSERT_TRUE(Graphics::Capture(withOverlay));
    int changed = 0;
    // Exactly the window's rectangle: 150 by 80 pixels from (10, 10).
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 160; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * plain.width + x) * 4;
            // A change in red or green is enough to count a pixel.
            changed += plain.rgba[i] != withOverlay.rgba[i] || plain.rgba[i + 1] != withOverlay.rgba[i + 1];
        }
    // More than 6000 of the 12000 pixels must differ, which text alone on an unchanged background
    // would hardly reach.
    EXPECT_GT(changed, 150 * 80 / 2) << "the window covers its area";
}

}  // namespace
}  // namespace enginetest
