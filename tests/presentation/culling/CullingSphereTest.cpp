// The culling spheres: the 3D sphere's radius and orthographic view, its camera switching,
// an object left active with fading off, and the 2D sphere's radius.
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/Slider.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "presentation/culling/Ovra_CullingDemo.hpp"
#include "presentation/culling/Ovra_CullingSphere.hpp"
#include "presentation/culling/Ovra_CullingSphere2D.hpp"
#include "presentation/culling/Ovra_FadeManager.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using zarvo::Ovra_CullingSphere;
using zarvo::Ovra_CullingSphere2D;

// Fixture for both spheres and the demo sliders. Sprites are created under "_World", which every
// culler here gets as its root before the first frame, so that its start-up finds them there. The
// camera set-up differs from test to test and is left to them or to Sphere3D.
class CullingSphereTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        zarvo::RegisterPresentationComponents();
        world = &GameObject::Create("_World");
    }
    // The sprite is 32 pixels at 32 pixels per unit with a centred pivot, so it covers one unit
    // and reaches 0.5 to each side of `at`. Tests near a radius have to count that half unit.
    SpriteRenderer& SpriteAt(const std::string& name, Vector3 at) {
        auto& o = GameObject::Create(name, world);
        o.SetPosition(at);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = std::make_shared<Sprite>(Sprite{name, "", 0, 0, 32, 32, {0.5f, 0.5f}, 32});
        return r;
    }
    // A perspective main camera at z −10 with an orthographic first child of size `orthoSize`.
    Ovra_CullingSphere& Sphere3D(float orthoSize) {
        auto& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0, 0, -10});
        auto& ortho = GameObject::Create("Ortho", &cam);
        // Half the height of the orthographic view, in world units: with 3 the view reaches from
        // −3 to 3 around the camera's axis.
        ortho.AddComponent<Camera>().orthographicSize = orthoSize;
        cam.AddComponent<Camera>().orthographic = false;
        auto& s = cam.AddComponent<Ovra_CullingSphere>();
        // Has to be set before the first frame, when the sphere starts up.
        s.m_parentRootTransform = world;
        return s;
    }
    GameObject* world = nullptr;
};

// Two ways to count as inside are told apart. From the camera at z −10, Near is about 10 units
// away and FarOrtho about 50, so only the orthographic view can admit FarOrtho; its x and y of 1
// fit into a half height of 3 at whatever depth. FarOut fails both tests.
TEST_F(CullingSphereTest, SphereSeesNearRenderersInViewAndAnythingInTheOrthographicView) {
    auto& sphere = Sphere3D(3);
    sphere.m_disableObject = true;  // with fading off: hidden, never deactivated
    auto& near = SpriteAt("Near", {2, 0, 0});
    auto& farOrtho = SpriteAt("FarOrtho", {1, 1, 40});  // beyond the radius, inside the ortho view
    auto& farOut = SpriteAt("FarOut", {20, 0, 40});     // beyond the radius, outside the ortho view
    Frames(4, 0.25);                                    // the first check runs after 0.5 s
    EXPECT_TRUE(sphere.IsRendererInCullingSphere(&near));
    EXPECT_TRUE(sphere.IsRendererInCullingSphere(&farOrtho));
    EXPECT_FALSE(sphere.IsRendererInCullingSphere(&farOut));
    // The renderer is off while its object stays active, which is the difference between hiding
    // and deactivating.
    EXPECT_FALSE(farOut.Enabled());
    EXPECT_TRUE(farOut.Owner().ActiveSelf());
}

// The active camera goes from main to extra 0, extra 1 and back to main, with one of them enabled
// at a time. The ID is an index into m_additionalCamera, and −1 stands for the main camera.
TEST_F(CullingSphereTest, SwitchingCamerasCyclesThroughTheExtrasAndBack) {
    auto& sphere = Sphere3D(3);
    sphere.m_useAdditionalCameras = true;
    std::vector<Camera*> extra;
    for (int i = 0; i < 2; ++i) {
        auto& o = GameObject::Create("Extra" + std::to_string(i));
        // Each extra gets an orthographic child like the one Sphere3D gives the main camera.
        GameObject::Create("Ortho", &o).AddComponent<Camera>();
        extra.push_back(&o.AddComponent<Camera>());
    }
    sphere.m_additionalCamera = extra;
    // Start-up makes the main camera active and switches the extras off, so a frame has to pass
    // before the first switch.
    Frames(1, 0.1);
    EXPECT_EQ(sphere.GetActiveCamera(), sphere.m_mainCamera);
    EXPECT_FALSE(extra[0]->Enabled());
    sphere.SwitchActiveCamera();
    EXPECT_EQ(sphere.GetActiveCamera(), extra[0]);
    EXPECT_FALSE(sphere.m_mainCamera->Enabled());
    sphere.SwitchActiveCamera();
    EXPECT_EQ(sphere.GetActiveCamera(), extra[1]);
    EXPECT_FALSE(extra[0]->Enabled());
    sphere.SwitchActiveCamera();
    // The third switch runs past the last index, 1, and wraps to −1 instead of 0, so the main
    // camera is part of the cycle.
    EXPECT_EQ(sphere.GetActiveCameraID(), -1);
    EXPECT_EQ(sphere.GetActiveCamera(), sphere.m_mainCamera);
    EXPECT_TRUE(sphere.m_mainCamera->Enabled());
    EXPECT_FALSE(extra[0]->Enabled() || extra[1]->Enabled());
}

// The sphere sits on the player and the camera on a child 40 units behind, so distances count from
// the player and not from the eye. Beyond is in view and is culled by distance alone: its near
// edge lies at 31.5 − 0.5 = 31 units.
TEST_F(CullingSphereTest, TwoDimensionalSphereFadesOutSpritesBeyondItsRadius) {
    auto& player = GameObject::Create("Player2D");
    auto& camObject = GameObject::Create("Eye", &player);
    camObject.SetLocalPosition({0, 0, -40});
    camObject.AddComponent<Camera>().orthographic = false;
    auto& sphere = player.AddComponent<Ovra_CullingSphere2D>();
    sphere.m_parentRootTransform = world;
    auto& inside = SpriteAt("Inside", {10, 0, 0});
    auto& beyond = SpriteAt("Beyond", {31.5f, 0, 0});  // in the camera's view, 31 units from the player
    // Half a second in small steps, enough for the check to run and the fade to finish; the
    // renderer is switched off only once the sprite has faded out.
    Frames(10, 0.05);
    EXPECT_TRUE(sphere.IsRendererInCullingSphere(&inside));
    EXPECT_TRUE(inside.Enabled());
    EXPECT_FALSE(sphere.IsRendererInCullingSphere(&beyond));
    EXPECT_FALSE(beyond.GetComponent<zarvo::Ovra_FadeManager>()->IsObjectVisible()) << "faded out";
    EXPECT_FALSE(beyond.Enabled());
}

// The manager is never handed the box and reaches it by itself. Values then flow one way, from a
// slider change to the box and the label.
TEST_F(CullingSphereTest, DemoSlidersTuneTheClassicBox) {
    auto& cam = GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    auto& box = cam.AddComponent<zarvo::Ovra_CullingBox2D>();
    box.m_parentRootTransform = world;
    auto& ui = GameObject::Create("UI");
    auto& slider = GameObject::Create("FOV", &ui).AddComponent<Slider>();
    auto& text = GameObject::Create("FOVText", &ui).AddComponent<Label>();
    auto& fin = GameObject::Create("FIN", &ui).AddComponent<Slider>();
    auto& manager = ui.AddComponent<zarvo::Ovra_UI_Manager>();
    manager.sliderFOV = &slider;
    manager.textFOV = &text;
    // A slider is wired in for the fade speed too, so the ignored update at the end cannot be put
    // down to a missing one.
    manager.sliderFIN = &fin;
    // Start-up gives the slider its range and its first value, so both are checked before the test
    // moves it.
    Frames(1, 0.05);
    EXPECT_EQ(slider.maxValue, 120);
    EXPECT_EQ(slider.Value(), 10);
    EXPECT_EQ(text.text, "10");
    // Setting the value notifies the manager at once, without a frame. The box gets 42, while the
    // label keeps the fraction.
    slider.SetValue(42.7f);
    EXPECT_EQ(box.m_size, 42) << "cut to an integer";
    EXPECT_EQ(text.text, "42.7");
    // The new speed of 9 is dropped and the box keeps its 2.
    manager.UpdateFINSpeed(9);
    EXPECT_EQ(box.m_fadingInSpeed, 2) << "the classic demo has no fade sliders";
}

}  // namespace
}  // namespace presentationtest
