// The sprite culling box on the manual clock: the camera's zoom, the registration rules,
// fades in and out with the scene object switched off once faded, the animators of frozen
// and entity-less sprites, destroyed renderers, and a box without a camera.
#include "engine/core/SceneManager.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Freezable.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "presentation/culling/Ovra_FadeManager.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using zarvo::Ovra_CullingBox2D;
using zarvo::Ovra_FadeManager;

// Plays the entity that can be frozen: a component the culling code can recognise through the
// Freezable interface on the sprite's object, with a flag the test sets directly.
class Creature : public Component, public Freezable {
public:
    bool frozen = false;
    bool IsFrozen() const override { return frozen; }
};

// Fixture with a main camera at z −10 that carries the box, and "_World" as the root the box
// searches at start-up. Sprites created before the first frame are registered by that search;
// those created later must be passed to RegisterObject. The box's options have to be set in time
// for the step that reads them.
class CullingTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        zarvo::RegisterPresentationComponents();
        world = &GameObject::Create("_World");
        auto& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
        box = &cam.AddComponent<Ovra_CullingBox2D>();
        box->m_parentRootTransform = world;
    }

    SpriteRenderer& SpriteAt(const std::string& name, Vector3 at, GameObject* parent = nullptr) {
        auto& o = GameObject::Create(name, parent ? parent : world);
        o.SetPosition(at);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = std::make_shared<Sprite>(Sprite{name, "", 0, 0, 32, 32, {0.5f, 0.5f}, 32});  // 1×1 unit
        return r;
    }
    // Fades work on the alpha of the material's main colour, so this value shows how far one has
    // come.
    static float Alpha(const SpriteRenderer& r) { return r.GetMaterial().MainColor().a; }

    GameObject* world = nullptr;
    Camera* camera = nullptr;
    Ovra_CullingBox2D* box = nullptr;
};

// UpdateCull copies m_size to the camera and limits it to the range from 0 to 250: 300 becomes 250
// and −5 becomes 0.
TEST_F(CullingTest, EachCheckSetsTheCameraSizeWithinItsBounds) {
    Frames(1, 0.05);
    for (auto [size, expected] : {std::pair{10, 10.0f}, {300, 250.0f}, {-5, 0.0f}}) {
        box->m_size = size;
        // Reset to a value that no case expects, so a check that left the camera alone would fail.
        camera->orthographicSize = 3;
        box->UpdateCull();
        EXPECT_EQ(camera->orthographicSize, expected) << "m_size " << size;
    }
}

// Registers by hand, after start-up, one sprite for each reason to refuse, and then the same good
// sprite twice.
TEST_F(CullingTest, OnlySpritesThatPassTheRulesAreRegistered) {
    Frames(1, 0.05);  // start-up: tags default to "Untagged"
    ASSERT_EQ(box->m_tagsToCull, (std::vector<std::string>{"Untagged"}));
    // "Monster" is not in m_tagsToCull; the next sprite keeps its tag and differs only in its
    // layer.
    auto& tagged = SpriteAt("Tagged", {});
    tagged.Owner().SetTag("Monster");
    auto& layer3 = SpriteAt("Layer3", {});
    layer3.Owner().SetLayer(3);
    auto& plain = SpriteAt("Plain", {});
    // Without the colour property there is no alpha to fade, so the sprite is refused although its
    // tag and layer are right.
    plain.GetMaterial().RemoveProperty(Material::kColor);
    auto& twice = SpriteAt("Twice", {});
    for (auto* r : {&tagged, &layer3, &plain}) box->RegisterObject(r);
    box->RegisterObject(nullptr);
    EXPECT_EQ(box->RegisteredCount(), 0u);
    EXPECT_TRUE(plain.Enabled()) << "a refused sprite keeps its state";

    box->RegisterObject(&twice);
    // Changed between the two calls to show what the second one does: it adds no entry and no
    // second fade component, but it hands the current speed, 7, to the existing one.
    box->m_fadingInSpeed = 7;
    box->RegisterObject(&twice);
    EXPECT_EQ(box->RegisteredCount(), 1u);
    EXPECT_EQ(twice.Owner().GetComponents<Ovra_FadeManager>().size(), 1u);
    EXPECT_EQ(twice.GetComponent<Ovra_FadeManager>()->fadingInSpeed, 7);
}

// Walks one sprite out of view and back. Going out, the order is fade, renderer off, object off;
// coming back, the object and the renderer are switched on first and the fade in follows.
TEST_F(CullingTest, ASpriteLeavingTheViewFadesOutBeforeItsObjectIsSwitchedOff) {
    box->m_disableObject = true;
    auto& r = SpriteAt("Slime", {0, 0, 0});
    Frames(2, 0.05);  // registered at start, faded in from alpha 1 in one frame
    auto* fade = r.GetComponent<Ovra_FadeManager>();
    ASSERT_TRUE(fade->IsObjectVisible());
    EXPECT_TRUE(box->IsRendererInCullingBox(&r));

    r.Owner().SetPosition({40, 0, 0});  // out of the 10-unit view
    Frames(1, 0.05);
    EXPECT_FALSE(box->IsRendererInCullingBox(&r));
    EXPECT_TRUE(r.Owner().ActiveSelf()) << "still fading out";
    // Taken after the frame that noticed the move, so the next difference covers exactly one frame
    // of fading.
    const float before = Alpha(r);
    Frames(1, 0.05);
    EXPECT_NEAR(Alpha(r), before - 0.25f, 1e-4) << "5 per second over 0.05 s";
    // At 0.25 a frame a full fade needs about four frames; the limit of 8 ends the loop if the
    // fade never finishes.
    for (int i = 0; i < 8 && fade->IsObjectVisible(); ++i) Frames(1, 0.05);
    ASSERT_FALSE(fade->IsObjectVisible());
    EXPECT_FALSE(r.Enabled());
    // The end of the fade switches off the renderer only. The object follows at the next check,
    // which needs another frame.
    Frames(1, 0.05);
    EXPECT_FALSE(r.Owner().ActiveSelf()) << "deactivated at the check after the fade";

    r.Owner().SetPosition({0, 0, 0});
    Frames(1, 0.05);
    EXPECT_TRUE(r.Owner().ActiveSelf());
    EXPECT_TRUE(r.Enabled());
    EXPECT_TRUE(fade->inProgressFI);
    // Read after the check that started the fade in, so whatever that first frame added is not
    // counted: five frames of 0.05 s at 2 per second give 0.5.
    const float start = Alpha(r);
    Frames(5, 0.05);
    EXPECT_NEAR(Alpha(r), start + 0.5f, 1e-4) << "2 per second";
}

// Both sprites start out of view at x 40 and are then moved to the origin together. They differ
// only in the frozen Creature, so the animator left off at the end can be traced to it.
TEST_F(CullingTest, AnimatorsComeBackInViewUnlessTheCreatureIsFrozen) {
    box->disableAnimator = true;
    // Without fading, a sprite that is out of view loses its renderer at the check itself, so two
    // frames are enough.
    box->m_enableFading = false;
    auto& frozenSprite = SpriteAt("Frozen", {40, 0, 0});
    frozenSprite.Owner().AddComponent<Creature>().frozen = true;
    auto& frozenAnim = frozenSprite.Owner().AddComponent<Animator>();
    auto& plainSprite = SpriteAt("Plain", {40, 0, 0});
    auto& plainAnim = plainSprite.Owner().AddComponent<Animator>();
    Frames(2, 0.05);
    EXPECT_FALSE(frozenAnim.Enabled());
    EXPECT_FALSE(plainAnim.Enabled());
    EXPECT_FALSE(plainSprite.Enabled());
    frozenSprite.Owner().SetPosition({});
    plainSprite.Owner().SetPosition({});
    Frames(1, 0.05);
    EXPECT_FALSE(frozenAnim.Enabled()) << "a frozen creature keeps its animators off";
    EXPECT_TRUE(plainAnim.Enabled()) << "a sprite without an entity gets them back";
    EXPECT_TRUE(plainSprite.Enabled());
}

// The registered set and the list of renderers in view are kept separately. Destroying an object
// empties its place in both after the next checks, while UnregisterObject touches only the set.
TEST_F(CullingTest, DestroyedRenderersLeaveTheSetAndUnregisterKeepsTheActiveList) {
    auto& gone = SpriteAt("Gone", {});
    auto& kept = SpriteAt("Kept", {});
    Frames(1, 0.05);
    ASSERT_EQ(box->RegisteredCount(), 2u);
    Destroy(gone.Owner());
    // Gives the destruction and the check that drops the dead renderer time to run.
    Frames(2, 0.05);
    EXPECT_EQ(box->RegisteredCount(), 1u);
    EXPECT_EQ(box->GetRenderersInCullingBox().size(), 1u);
    box->UnregisterObject(&kept);
    EXPECT_EQ(box->RegisteredCount(), 0u);
    // No frame has run since the unregistering, so the list still holds the result of the last
    // check. Code that asks the box about a renderer it has just removed gets this old answer.
    EXPECT_TRUE(box->IsRendererInCullingBox(&kept));
}

// The fixture's box, which does have a camera, runs in the same scene and serves as the
// comparison: its repeated check must stay scheduled when the other one gives up.
TEST_F(CullingTest, WithoutACameraTheBoxQuitsAndSchedulesNoCheck) {
    auto& other = GameObject::Create("NoCamera");
    auto& lonely = other.AddComponent<Ovra_CullingBox2D>();
    Frames(1, 0.05);
    EXPECT_TRUE(Logged("You need to add this script to your MAIN CAMERA!"));
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_FALSE(lonely.IsInvoking("UpdateCull"));
    EXPECT_TRUE(box->IsInvoking("UpdateCull"));
}

}  // namespace
}  // namespace presentationtest
