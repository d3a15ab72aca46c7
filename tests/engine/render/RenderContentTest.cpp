// Content for drawing: atlases and tilemaps refused whole when malformed, the camera's
// view planes, and the animator's transitions, triggers, state behaviours and events.
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Tilemap.hpp"
#include "engine/resources/Resources.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;

// Loads sprite sheets and tile maps from JSON, asks an orthographic camera what it sees, and steps
// an animator by hand. The content test points the shared content root at a temporary folder and
// has to put it back. The animator test registers a component method by name, builds a controller
// in memory and then alternates between setting parameters and stepping, checking state, sprite
// and counters after each move. Every step depends on the state left by the one before.
TEST_F(EngineTest, AtlasesAndTilemapsAreRefusedWholeWhenMalformed) {
    EXPECT_EQ(SpriteLibrary::Load("sprites/tiles.json").size(), 6u);
    // x is in pixels: the frame lies in the cell with index 5 of a row of 32-pixel cells.
    EXPECT_EQ(SpriteLibrary::Find("sprites/slime.json", "slime_walk_3")->x, 5 * 32);
    TempFolder folder;
    const std::string saved = Resources::ContentRoot();
    Resources::SetContentRoot(folder.Path().string());
    std::filesystem::create_directories(folder.Path() / "sprites");
    std::filesystem::copy_file(saved + "/sprites/tiles.png", folder.Path() / "sprites/tiles.png");
    // The sprite would span x 90 to 106, past the right edge of the image, so the atlas yields no
    // sprites at all.
    folder.Write("sprites/outside.json",
                 R"({"image": "sprites/tiles.png", "sprites": [{"name": "a", "x": 90, "y": 0, "w": 16, "h": 16}]})");
    folder.Write("sprites/ok.json", R"({"image": "sprites/tiles.png", "pixelsPerUnit": 32,
                                        "grid": {"width": 32, "height": 32, "names": ["g", "d"]}})");
    // g is in the legend and x is not; one unknown letter refuses the whole map.
    folder.Write("maps/bad.json", R"({"atlas": "sprites/ok.json", "legend": {"g": "g"}, "rows": ["gx"]})");
    folder.Write("maps/good.json", R"({"atlas": "sprites/ok.json", "legend": {"g": "g", "d": "d"},
                                       "origin": [-1, -1], "rows": ["g.", "dg"]})");
    EXPECT_TRUE(SpriteLibrary::Load("sprites/outside.json").empty());
    EXPECT_TRUE(Logged("lies outside the image"));

    auto& map = GameObject::Create("Map").AddComponent<Tilemap>();
    std::string error;
    ASSERT_TRUE(map.LoadFromContent("maps/good.json", &error)) << error;
    // The rows hold g, d and g; the dot is an empty cell.
    EXPECT_EQ(map.TileCount(), 3u);
    // Cells count from 0 whatever the origin says: the last row "dg" is y 0 and the first row "g."
    // is y 1.
    EXPECT_EQ(map.GetTile({0, 1})->name, "g") << "rows run from the top";
    EXPECT_EQ(map.GetTile({0, 0})->name, "d");
    EXPECT_EQ(map.GetTile({1, 1}), nullptr);
    EXPECT_FALSE(map.LoadFromContent("maps/bad.json", &error));
    EXPECT_NE(error.find("letter x"), std::string::npos);
    EXPECT_EQ(map.TileCount(), 3u) << "a refused map leaves the tiles as they were";
    // A path that climbs out of the content root is refused.
    EXPECT_FALSE(map.LoadFromContent("../escape.json", &error));
    Resources::SetContentRoot(saved);
    // Atlases loaded from the temporary folder must not be found in the cache under the same paths
    // by later tests.
    SpriteLibrary::ClearCache();
}

TEST_F(EngineTest, OrthographicViewPlanesBoundTheVisibleBox) {
    auto& o = GameObject::Create("Cam");
    o.SetPosition({10, 0, -10});
    auto& cam = o.AddComponent<Camera>();
    cam.orthographicSize = 5;  // 1280×720: half width 8.89
    const auto planes = cam.CalculateFrustumPlanes();
    auto inView = [&](Vector3 c, float size) { return TestPlanesAABB(planes, Bounds(c, {size, size, 0})); };
    EXPECT_TRUE(inView({10, 0, 0}, 1));
    // The right edge is at 10 + 8.89 = 18.89 and this box begins at 18.8, so a sliver of it is
    // inside.
    EXPECT_TRUE(inView({19.3f, 0, 0}, 1)) << "crossing the right edge";
    // This one begins at 19.25 and lies wholly outside.
    EXPECT_FALSE(inView({19.5f, 0, 0}, 0.5f));
    // Its top is at -5.1, just under the lower edge at -5.
    EXPECT_FALSE(inView({10, -5.6f, 0}, 1));
    EXPECT_FALSE(inView({10, 0, -20}, 1)) << "behind the camera";
    const Vector2 screen = cam.WorldToScreenPoint({10, 5, 0});
    EXPECT_FLOAT_EQ(screen.x, 640);
    // World y 5 is the top of the view, and screen y counts down from there.
    EXPECT_FLOAT_EQ(screen.y, 0);
    EXPECT_FLOAT_EQ(cam.ScreenToWorldPoint({1280, 720}).x, 10 + 5 * 1280.0f / 720);
}

class Hit : public Component {
public:
    int hits = 0;
    void OnHit() { ++hits; }
};

class CountEntries : public StateMachineBehaviour {
public:
    int entered = 0;
    // The comparison adds 1 or 0, so entering Idle or Walk does not count.
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override { entered += s.name == "Attack"; }
};

TEST_F(EngineTest, AnimatorFollowsItsParametersTriggersAndEvents) {
    // The animation event knows its target only by the text "OnHit", so the method is registered
    // under that name.
    MethodRegistry::Register<Hit>().Method("OnHit", &Hit::OnHit);
    auto frames = SpriteLibrary::Load("sprites/slime.json");
    auto c = std::make_shared<AnimatorController>();
    c->name = "Slime";
    c->parameters = {{"IsMoving", AnimatorParameterType::Bool},
                     {"attack", AnimatorParameterType::Trigger},
                     {"AttackSpeed", AnimatorParameterType::Float}};
    c->states = {{"Idle", {frames[0], frames[1]}, 2, true, "", {}},
                 {"Walk", {frames[2], frames[3]}, 4, true, "", {}},
                 {"Attack", {frames[4], frames[5]}, 4, false, "AttackSpeed", {{1, "OnHit"}}}};
    // States are given by index. From -1 means from whatever state is current: the attack below
    // starts in Walk, which has no transition of its own to Attack. The last entry has no
    // condition and leaves Attack when its frames have run out.
    c->transitions = {{-1, 2, false, {{"attack", "If", 0}}},
                      {0, 1, false, {{"IsMoving", "If", 0}}},
                      {1, 0, false, {{"IsMoving", "IfNot", 0}}},
                      {2, 0, true, {}}};
    auto& o = GameObject::Create("Slime");
    auto& sprite = o.AddComponent<SpriteRenderer>();
    auto& hit = o.AddComponent<Hit>();
    auto& a = o.AddComponent<Animator>();
    auto counter = std::make_shared<CountEntries>();
    a.AddBehaviour("Attack", counter);
    a.SetController(c);
    EXPECT_EQ(a.CurrentState().name, "Idle");
    EXPECT_EQ(sprite.sprite, frames[0]);
    a.Step(0.5f);
    EXPECT_EQ(sprite.sprite, frames[1]) << "2 frames per second";
    a.SetBool("IsMoving", true);
    a.Step(0.1f);
    EXPECT_EQ(a.CurrentState().name, "Walk");
    a.SetFloat("AttackSpeed", 2);
    a.SetTrigger("attack");
    // No time passes, yet transitions are still evaluated.
    a.Step(0.0f);
    EXPECT_EQ(a.CurrentState().name, "Attack");
    EXPECT_FALSE(a.GetBool("attack")) << "the transition consumed the trigger";
    EXPECT_EQ(counter->entered, 1);
    a.Step(0.15f);  // 0.3 s of state time at speed 2: the second frame, with its event
    // 0.3 s at 4 frames per second is 1.2 frames, so the frame with index 1 shows, which is
    // frames[5].
    EXPECT_EQ(sprite.sprite, frames[5]);
    EXPECT_EQ(hit.hits, 1);
    a.Step(0.15f);  // past its end: back to Idle (IsMoving still leads on to Walk later)
    EXPECT_EQ(a.CurrentState().name, "Idle");
    // State time is now 0.6 s and two frames last 0.5 s, so Attack has ended; its event is not
    // fired a second time on the way out.
    EXPECT_EQ(hit.hits, 1);
    EXPECT_EQ(a.ControllerName(), "Slime");
}

}  // namespace
}  // namespace enginetest
