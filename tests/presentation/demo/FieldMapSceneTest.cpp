// The sample field map as the demo runs it, drawn by the null back end: the tilemap, the
// slimes and their names are drawn, the culling box has registered the slimes, and the
// follow camera keeps the first slime in view and names its area, and the battle music plays.
#include "engine/RegisterComponentTypes.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/NullBackend.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "presentation/camera/CameraMMO2D.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "presentation/sound/AudioPlayer.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;

class FieldMapSceneTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        engine::RegisterComponentTypes();
        zarvo::RegisterPresentationComponents();
        zarvo::AudioPlayer::UsePreferences(&prefs);
        Graphics::Reset();
        Graphics::SetBackend(std::make_unique<NullBackend>());
        EventSystem::Install();
    }
    void TearDown() override {
        EventSystem::Reset();
        PresentationTest::TearDown();
        Graphics::Reset();
        zarvo::AudioPlayer::UsePreferences(nullptr);
    }
    enginetest::TempFolder folder;
    Prefs prefs{folder.Path().string()};
};

TEST_F(FieldMapSceneTest, TheDemoMapDrawsFollowsAndCulls) {
    std::string error;
    ASSERT_TRUE(SceneManager::LoadScene("FieldMap", &error)) << error;
    Frames(60, 1.0 / 30);
    Graphics::DrawFrame();
    const auto& drawn = static_cast<NullBackend&>(Graphics::Backend()).LastFrame();
    EXPECT_GT(drawn.sprites, 300) << "the tilemap under the camera and the slimes";
    EXPECT_GE(drawn.texts, 2) << "slime names and the banner";
    auto* box = zarvo::Ovra_CullingBox2D::OnMainCamera();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->RegisteredCount(), 8u);
    EXPECT_EQ(Camera::Main()->orthographicSize, 8);
    auto* follow = Camera::Main()->GetComponent<zarvo::CameraMMO2D>();
    ASSERT_NE(follow->Target(), nullptr);
    EXPECT_EQ(follow->Target()->Name(), "Slime1");
    EXPECT_FALSE(follow->mapname.empty());
    auto* slime = SceneManager::FindObject("Slime1")->GetComponent<SpriteRenderer>();
    EXPECT_TRUE(box->IsRendererInCullingBox(slime));
    EXPECT_FALSE(Logged("not loaded"));
    ASSERT_NE(zarvo::AudioPlayer::instance, nullptr);
    EXPECT_TRUE(zarvo::AudioPlayer::instance->bgm_battle1->IsPlaying()) << "battle music outside the village";
    EXPECT_FALSE(zarvo::AudioPlayer::instance->bgm_village->IsPlaying());
}

}  // namespace
}  // namespace presentationtest
