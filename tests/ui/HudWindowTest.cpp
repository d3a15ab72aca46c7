// The HUD canvas drawn in a real window (the SDL back end with the software renderer,
// under Xvfb or SDL's dummy video driver) for a local player at a quarter of its health,
// with a monster targeted: the bars fill to the player's state, the target panel shows and
// the minimap marks both. ZARVO_KEEP_SHOTS=DIR keeps the frame as DIR/hud.png.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/SceneReader.hpp"
#include "engine/render/PngFile.hpp"
#include "engine/render/SdlBackend.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Monster.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

class HudWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        setenv("SDL_RENDER_DRIVER", "software", 1);
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto backend = engine::SdlBackend::Open("hud", 1280, 720);
        ASSERT_TRUE(backend) << "no window could be opened";
        engine::Graphics::SetBackend(std::move(backend));
        engine::EventSystem::Install();
    }
    void TearDown() override {
        engine::Graphics::Reset();
        UiTest::TearDown();
    }
    // The colour at a point of the canvas (1280 x 720, scale 1).
    static engine::Color At(const engine::Screenshot& shot, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return {shot.rgba[i] / 255.0f, shot.rgba[i + 1] / 255.0f, shot.rgba[i + 2] / 255.0f, 1};
    }
    static bool Reddish(engine::Color c) { return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f; }
    static bool Dark(engine::Color c) { return c.r < 0.15f && c.g < 0.15f && c.b < 0.2f; }
};

TEST_F(HudWindowTest, BarsAndTargetAsThePlayerSeesThem) {
    canvas->Owner().SetActive(false);  // the HUD brings its own canvas
    std::string error;
    GameObject* hud = engine::SceneReader::Instantiate("InGameHUD", {}, error);
    ASSERT_NE(hud, nullptr) << error;
    Player& me = MakeLocalPlayer();
    me._healthMax = {200, 0};
    me.setHealth(50);
    auto& slimeObject = GameObject::Create("Slime");
    slimeObject.SetPosition({5, 0, 0});
    auto& slime = slimeObject.AddComponent<Monster>();
    Frame();
    slime.setHealth(slime.healthMax());
    me.setTarget(&slime);
    Frame();

    engine::Screenshot shot;
    ASSERT_TRUE(engine::Graphics::Capture(shot));
    ASSERT_EQ(shot.width, 1280);
    if (const char* keep = std::getenv("ZARVO_KEEP_SHOTS")) engine::PngFile::Save(shot, std::string(keep) + "/hud.png");

    // The health bar (20..300 x 18..40, its top under the log strip) is filled to a quarter.
    EXPECT_TRUE(Reddish(At(shot, 25, 34)));
    EXPECT_TRUE(Reddish(At(shot, 85, 34)));
    EXPECT_TRUE(Dark(At(shot, 100, 34))) << "past the quarter";
    EXPECT_TRUE(Dark(At(shot, 295, 34)));
    // The target panel (440..840 x 10..106) shows the slime at full health.
    EXPECT_TRUE(Extensions::FindRecursively(*hud, "TargetPanel")->ActiveSelf());
    EXPECT_TRUE(Reddish(At(shot, 825, 48))) << "the target's bar is full";
    EXPECT_EQ(Extensions::FindRecursively(*hud, "TargetName")->GetComponent<engine::Label>()->text, "Slime");
    EXPECT_EQ(Extensions::FindRecursively(*hud, "HealthStatus")->GetComponent<engine::Label>()->text, "50 / 200");
    // The minimap (1070..1270 x 10..210, 40 units high at size 20: 5 pixels a unit) shows
    // the player white in its centre and the slime red 5 units to the right.
    const engine::Color self = At(shot, 1170, 110);
    EXPECT_TRUE(self.r > 0.9f && self.g > 0.9f && self.b > 0.9f);
    EXPECT_TRUE(Reddish(At(shot, 1195, 110)));
    EXPECT_TRUE(Dark(At(shot, 1145, 110))) << "nothing on the left";
}

}  // namespace
}  // namespace uitest
