// The coin game's player object, coin and counter in one process without a network: the
// movement of the owner's client (speeds, gravity, the fall below the death height), the
// synchronised state's bytes and its reading on a client copy, the flag, the name label
// and the coin contact on the server.
#include "samples/coingame/MiniPlayerController.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/net/NetworkStartPosition.hpp"
#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/physics3d/Collider3D.hpp"
#include "engine/random/Random.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Screen.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/time/Time.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "engine/RegisterClientComponents.hpp"
#include "samples/coingame/MiniCoin.hpp"
#include "samples/coingame/MiniGameUi.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace zarvo {
namespace {

using engine::GameObject;
using engine::Vector3;

// One process plays every role here, so the controller can be stepped by hand as the owner's and
// its state passed from one player to another as bytes.
class MiniPlayerControllerTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterClientComponents();
        // The content root is process-wide, so the old one is kept and put back in TearDown. The
        // sample's sprites and the name label's template are looked up below the new one.
        savedRoot = engine::Resources::ContentRoot();
        engine::Resources::SetContentRoot(std::string(ZARVO_SOURCE_DIR) + "/content");
        // A fixed seed makes the coin's random jumps the same in each run.
        engine::Random::Shared().Seed(7);
    }
    void TearDown() override {
        // Keys fed by a test stay down until they are released, and would otherwise steer the
        // player of the next test.
        engine::Input::Reset();
        EngineTest::TearDown();
        engine::Resources::SetContentRoot(savedRoot);
    }

    void Ground() {
        auto& g = GameObject::Create("Ground");
        g.AddComponent<engine::PlaneCollider3D>();
    }
    // A player standing on the ground (its capsule's foot at 0) or at `at`, with its parts.
    MiniPlayerController& Player(Vector3 at = {0, 1.01f, 0}) {
        auto& o = GameObject::Create("Player");
        o.SetPosition(at);
        o.AddComponent<engine::CharacterMover3D>();
        auto& weapon = GameObject::Create("Weapon", &o).AddComponent<engine::MeshRenderer>();
        auto& pole = GameObject::Create("FlagPole", &o);
        // The cloth hangs below a pole because the controller shows or hides the cloth's parent.
        // Tests therefore ask the pole, not the cloth, whether the flag is shown.
        auto& flag = GameObject::Create("FlagCloth", &pole).AddComponent<engine::MeshRenderer>();
        auto& p = o.AddComponent<MiniPlayerController>();
        // These fields are set after the component was added to an active object, so they are not
        // there yet while it wakes. The label test needs its fields at that moment and builds its
        // player inactive instead.
        p.Weapon = &weapon;
        p.Flag = &flag;
        return p;
    }
    static float Yaw(const GameObject& o) {
        const Vector3 f = o.Forward();
        // The angle is 0 when facing along z and 90 along x, within −180 to 180. Differences
        // between two results must therefore be wrapped.
        return std::atan2(f.x, f.z) * 180.0f / std::numbers::pi_v<float>;
    }
    std::string savedRoot;
};

TEST_F(MiniPlayerControllerTest, OwnerMovesAtTheSpeedsOfAutoWalkOrTheAxes) {
    Ground();
    auto& uiObject = GameObject::Create("Ui");
    auto& ui = uiObject.AddComponent<MiniGameUi>();
    struct Case {
        const char* name;
        bool autoWalk;
        bool forwardKey, turnKey;
        float metresPerSecond, degreesPerSecond;
    };
    const Case cases[] = {
        {"auto-walk", true, false, false, 3.5f, 81.0f},
        {"both axes", false, true, true, 5.0f, 270.0f},
        {"forward only", false, true, false, 5.0f, 0.0f},
        {"no input", false, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A new player for each case starts again at the same place, with no speed or turn left
        // over from the case before.
        auto& p = Player();
        ui.IsAutoWalk = c.autoWalk;
        // The state is fed in both directions: false releases a key that an earlier case pressed.
        engine::Input::FeedKey(engine::Key::Up, c.forwardKey);
        engine::Input::FeedKey(engine::Key::Right, c.turnKey);
        p.Step(0.05f);  // the first frame moves at the speeds of none
        float walked = 0, turned = 0;
        // Twenty steps of 0.05 make one second, so the sums can be compared with the speeds
        // directly. Auto-walk covers 0.175 metres and 4.05 degrees a step, both axes 0.25 metres
        // and 13.5 degrees.
        for (int i = 0; i < 20; ++i) {  // one second
            const Vector3 before = p.Owner().Position();
            const float yaw = Yaw(p.Owner());
            p.Step(0.05f);
            const Vector3 d = p.Owner().Position() - before;
            // The lengths are added step by step because a turning player walks a curve; the
            // distance between start and end would come out shorter. Height is left out.
            walked += std::sqrt(d.x * d.x + d.z * d.z);
            // Wraps the difference at the half turn: from 179 to −179 is −358, which becomes 2.
            // The case of 270 degrees crosses that border on its way.
            turned += std::remainder(Yaw(p.Owner()) - yaw, 360.0f);
        }
        EXPECT_NEAR(walked, c.metresPerSecond, 0.01f) << c.name;
        EXPECT_NEAR(turned, c.degreesPerSecond, 0.01f) << c.name;
        EXPECT_NEAR(p.Owner().Position().y, 1.0f, 0.03f) << c.name;  // still on the ground
        // The old player has to be gone before the next one is made on the same spot, or the two
        // would stand in each other. The frame lets the destruction take effect.
        engine::Destroy(p.Owner());
        Frames(1, 0.02);
    }
}

TEST_F(MiniPlayerControllerTest, FallGathersSpeedUpToItsMaximumAndBelowTheDeathHeightMovesToAStart) {
    auto& start = GameObject::Create("Start");
    // The start differs from the fall line in x and z, and nothing else moves the player sideways.
    // Reaching exactly 2 and 3 therefore proves the move to the start.
    start.SetPosition({2, 1.5f, 3});
    start.AddComponent<engine::net::NetworkStartPosition>();
    auto& p = Player({0, 0, 0});
    float lastY = 0;
    bool respawned = false;
    // There is no ground in this test. The limit of 100 steps, ten seconds of falling, ends the
    // loop if the player is not moved.
    for (int i = 0; i < 100 && !respawned; ++i) {
        p.Step(0.1f);
        EXPECT_LE(p.FallVelocity(), p._fallVelocityMax);
        const Vector3 at = p.Owner().Position();
        respawned = at.x == 2 && at.z == 3;
        // Keeps the last height before the move, as the position after it already belongs to the
        // start.
        if (!respawned) lastY = at.y;
    }
    ASSERT_TRUE(respawned);
    EXPECT_FLOAT_EQ(p.Owner().Position().y, 1.5f);
    // The step that crossed −20 started above it and fell at most 20 × 0.1.
    EXPECT_GT(lastY, -20.0f);
    EXPECT_GT(lastY - 2.0f, -22.0f);
    // The fall speed is reset along with the position; otherwise the player would go on from the
    // start at its full falling speed.
    EXPECT_EQ(p.FallVelocity(), 0.0f);
}

TEST_F(MiniPlayerControllerTest, WithoutStartPositionsAFallenPlayerStaysWhereItIs) {
    // Just above the death height, so that two steps are enough to cross it. With no start
    // position in the scene the controller has nowhere to move the player, and the fall goes on.
    auto& p = Player({0, -19.9f, 0});
    p.Step(0.1f);
    p.Step(0.1f);
    EXPECT_LT(p.Owner().Position().y, -20.0f);
    EXPECT_EQ(p.Owner().Position().x, 0.0f);
}

TEST_F(MiniPlayerControllerTest, FirstStateCarriesAllFourFieldsAndUpdatesTheMaskedOnes) {
    auto& p = Player();
    p.SetSyncCoins(10);
    p.SetSyncName("bob");
    p.SetWeapon("carrot");
    engine::NetworkWriter first;
    ASSERT_TRUE(p.OnSerialize(first, true));
    // The first state has no mask: coins 10, then three strings, each with a two-byte length, low
    // byte first. The flag colour is unset and still takes its two zero bytes, since the reader
    // counts on all four fields.
    EXPECT_EQ(first.Bytes(), (std::vector<std::uint8_t>{0x0A, 0x03, 0x00, 'b', 'o', 'b', 0x06, 0x00, 'c', 'a', 'r', 'r',
                                                        'o', 't', 0x00, 0x00}));
    // Clears the bits left by the setters above, so that each case below shows its own change
    // only.
    p.MarkSent(0);
    struct Case {
        const char* name;
        void (*change)(MiniPlayerController&);
        std::vector<std::uint8_t> bytes;
    };
    // The mask uses 1 for coins, 2 for the name, 4 for the weapon and 8 for the flag, and the
    // fields follow in that order. Coins and flag together give 1 + 8 = 9, then 12, then an empty
    // string. The last case needs the 12 set just before it: an equal value marks nothing.
    const Case cases[] = {
        {"coins", [](MiniPlayerController& q) { q.SetSyncCoins(11); }, {0x01, 0x0B}},
        {"name", [](MiniPlayerController& q) { q.SetSyncName("al"); }, {0x02, 0x02, 0x00, 'a', 'l'}},
        {"weapon", [](MiniPlayerController& q) { q.SetSyncWeaponSpriteName("x"); }, {0x04, 0x01, 0x00, 'x'}},
        {"flag", [](MiniPlayerController& q) { q.SetSyncFlagColor("FF0000"); },
         {0x08, 0x06, 0x00, 'F', 'F', '0', '0', '0', '0'}},
        {"coins and flag",
         [](MiniPlayerController& q) {
             q.SetSyncCoins(12);
             q.SetSyncFlagColor("");
         },
         {0x09, 0x0C, 0x00, 0x00}},
        {"the same value again", [](MiniPlayerController& q) { q.SetSyncCoins(12); }, {}},
    };
    for (const Case& c : cases) {
        c.change(p);
        engine::NetworkWriter update;
        const bool sent = p.OnSerialize(update, false);
        EXPECT_EQ(sent, !c.bytes.empty()) << c.name;
        // When nothing changed, only the return value is checked, not what the writer holds.
        if (sent) {
            EXPECT_EQ(update.Bytes(), c.bytes) << c.name;
        }
        p.MarkSent(0);
    }
}

TEST_F(MiniPlayerControllerTest, ClientCopyTakesTheFirstStateAndRunsTheHooksOfAnUpdate) {
    auto& server = Player();
    server.SetSyncCoins(10);
    server.SetSyncName("bob");
    server.SetSyncWeaponSpriteName("none");
    engine::NetworkWriter first;
    server.OnSerialize(first, true);
    // The first state leaves the mask alone, so it is cleared here. Otherwise the later update
    // would repeat the name.
    server.MarkSent(0);
    auto& copy = Player();
    int raised = 0;
    copy.CoinsChanged.Subscribe([&] { ++raised; });
    engine::NetworkReader firstReader(first.Bytes());
    // Reading a first state stores the values without raising CoinsChanged, as the count of 0
    // below shows. Whoever shows the coins must read them once on its own.
    copy.OnDeserialize(firstReader, true);
    EXPECT_EQ(copy.Coins, 10);
    EXPECT_EQ(copy.Name, "bob");
    EXPECT_EQ(copy.WeaponSpriteName, "none");
    EXPECT_EQ(raised, 0);
    // On the process of no client every object counts as the server's: the coins hook acts
    // only on the owner's client, so an observer's copy keeps its count.
    server.SetSyncCoins(11);
    server.SetSyncWeaponSpriteName("carrot");
    server.SetSyncFlagColor("FF0000");
    engine::NetworkWriter update;
    ASSERT_TRUE(server.OnSerialize(update, false));
    engine::NetworkReader updateReader(update.Bytes());
    copy.OnDeserialize(updateReader, false);
    EXPECT_EQ(copy.Coins, 10);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(copy.WeaponSpriteName, "carrot");
    // An update runs the weapon's hook, which loads the sprite by its name. The check for null
    // comes first because the next line reads through the pointer.
    ASSERT_NE(copy.Weapon->sprite, nullptr);
    EXPECT_EQ(copy.Weapon->sprite->name, "carrot");
    EXPECT_EQ(copy.FlagColor, "FF0000");
    EXPECT_TRUE(copy.Flag->Owner().Parent()->ActiveSelf());
}

TEST_F(MiniPlayerControllerTest, FlagShowsItsColourOrHides) {
    auto& p = Player();
    const GameObject& pole = *p.Flag->Owner().Parent();
    struct Case {
        const char* hex;
        bool shown;
        engine::Color color;
    };
    // Six hex digits in either letter case give an opaque colour. An empty string and a word that
    // is not hex both hide the flag instead of showing a fallback colour.
    const Case cases[] = {
        {"FF0000", true, {1, 0, 0, 1}},
        {"", false, {}},
        {"00ff00", true, {0, 1, 0, 1}},
        {"red", false, {}},
    };
    for (const Case& c : cases) {
        p.SetFlagColor(c.hex);
        EXPECT_EQ(pole.ActiveSelf(), c.shown) << c.hex;
        if (c.shown) {
            const engine::Color got = p.Flag->GetMaterial().MainColor();
            EXPECT_EQ(got.r, c.color.r) << c.hex;
            EXPECT_EQ(got.g, c.color.g) << c.hex;
            EXPECT_EQ(got.b, c.color.b) << c.hex;
            EXPECT_EQ(got.a, 1.0f) << c.hex;
        }
    }
    // A missing sprite name shows no weapon.
    p.SetWeapon("carrot");
    EXPECT_NE(p.Weapon->sprite, nullptr);
    // An unknown name must clear the sprite left by "carrot", while the name itself is kept as it
    // was given.
    p.SetWeapon("sword");
    EXPECT_EQ(p.Weapon->sprite, nullptr);
    EXPECT_EQ(p.WeaponSpriteName, "sword");
}

TEST_F(MiniPlayerControllerTest, NameLabelShowsADotUntilTheNameAndHangsAboveItsAnchor) {
    engine::Screen::SetSize(1280, 720);
    auto& cam = GameObject::Create("Main Camera");
    // The label's place depends on the camera, which has to be found as the main one; the tag
    // serves that.
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 3, -8});
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.orthographic = false;
    auto& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>().Stretch();
    auto& o = GameObject::Create("Player");
    // The label is made when the player becomes active, so its template and anchor must be set
    // before. On an active object the component would wake without them.
    o.SetActive(false);
    auto& anchor = GameObject::Create("NameAnchor", &o);
    anchor.SetLocalPosition({0, 1.3f, 0});
    auto& p = o.AddComponent<MiniPlayerController>();
    p.NameTemplate = "MiniNameLabel";
    p.NameTransform = &anchor;
    o.SetActive(true);
    ASSERT_NE(p.NameLabel(), nullptr);
    EXPECT_EQ(p.NameLabel()->text, ".");
    Frames(1, 0.02);
    EXPECT_EQ(p.NameLabel()->text, ".");
    p.SetSyncName("bob");
    // The setter changes the state only; the label takes over the text in the next frame.
    Frames(1, 0.02);
    EXPECT_EQ(p.NameLabel()->text, "bob");
    const engine::Vector2 screen = camera.WorldToScreenPoint(anchor.Position());
    const auto* rect = p.NameLabel()->Owner().GetComponent<engine::RectTransform>();
    const float scale = canvas.GetComponent<engine::Canvas>()->ScaleFactor();
    // The anchored position is in canvas units and the camera's point in pixels, so the scale
    // factor converts between them. The offset of 30 is taken off after the division, which makes
    // it 30 canvas units at whatever screen size.
    EXPECT_NEAR(rect->anchoredPosition.x * scale, screen.x, 0.01f);
    EXPECT_NEAR(rect->anchoredPosition.y, screen.y / scale - 30, 0.01f);
    // The label goes with its player.
    EXPECT_EQ(canvas.ChildCount(), 1u);
    engine::Destroy(o);
    Frames(1, 0.02);
    EXPECT_EQ(canvas.ChildCount(), 0u);
}

TEST_F(MiniPlayerControllerTest, TouchingACoinOnTheServerCountsItAndTheCoinJumpsWithinReach) {
    Ground();
    auto& coinObject = GameObject::Create("Coin");
    coinObject.SetPosition({3, 1, 0});
    coinObject.AddComponent<engine::SphereCollider3D>().isTrigger = true;
    auto& coin = coinObject.AddComponent<MiniCoin>();
    auto& p = Player();
    int raised = 0;
    p.CoinsChanged.Subscribe([&] { ++raised; });
    // One physics step with the player three metres away: having the coin in the scene must not
    // count as a touch.
    Frames(1, engine::Time::FixedDeltaTime());
    EXPECT_EQ(p.Coins, 0);
    for (int touch = 1; touch <= 20; ++touch) {
        const Vector3 at = coinObject.Position();
        // Puts the player onto the coin's present place at standing height; the frame of one fixed
        // step then reports the contact.
        p.GetComponent<engine::CharacterMover3D>()->Teleport({at.x, 1.01f, at.z});
        Frames(1, engine::Time::FixedDeltaTime());
        // Stops at the first wrong count, because each later round expects one coin more than the
        // round before.
        ASSERT_EQ(p.Coins, touch);
        EXPECT_EQ(raised, touch);
        const Vector3 now = coinObject.Position();
        // The limit is measured from the origin on each axis, not from the coin's last place, so
        // twenty jumps cannot carry it away. The height stays at 1, where a walking player reaches
        // it.
        EXPECT_LE(std::fabs(now.x), coin._reapperDistance);
        EXPECT_LE(std::fabs(now.z), coin._reapperDistance);
        EXPECT_EQ(now.y, 1.0f);
        EXPECT_NE(now.x, at.x);
        // Step away so that the next touch is a new contact.
        p.GetComponent<engine::CharacterMover3D>()->Teleport({20, 1.01f, 20});
        // A step with the two apart ends the old contact. Without it the next teleport could pass
        // for the same touch and count nothing.
        Frames(1, engine::Time::FixedDeltaTime());
    }
}

TEST_F(MiniPlayerControllerTest, CounterFollowsTheLocalPlayerAndAutoWalkPaintsItsButton) {
    auto& uiObject = GameObject::Create("Ui");
    auto& coins = GameObject::Create("Coins", &uiObject).AddComponent<engine::Label>();
    auto& bg = GameObject::Create("AutoWalk", &uiObject).AddComponent<engine::Image>();
    bg.color = {0.2f, 0.3f, 0.4f, 1};
    // Inactive until both fields are set, so the counter wakes with its label and its button
    // background in place.
    uiObject.SetActive(false);
    auto& ui = uiObject.AddComponent<MiniGameUi>();
    ui.Coins = &coins;
    ui.AutoWalkBg = &bg;
    uiObject.SetActive(true);
    EXPECT_EQ(MiniGameUi::Instance, &ui);
    ui.ToggleAutoWalk();
    EXPECT_TRUE(ui.IsAutoWalk);
    EXPECT_EQ(bg.color.r, 1.0f);
    EXPECT_EQ(bg.color.g, 0.0f);
    // The second press must bring back the colour from before the first, so the counter has to
    // keep it; the blue part of 0.4 shows that it did.
    ui.ToggleAutoWalk();
    EXPECT_FALSE(ui.IsAutoWalk);
    EXPECT_EQ(bg.color.b, 0.4f);
    auto& p = Player();
    ui.OnPlayerSpawned(p);
    // Writing the field directly raises nothing, so the event is invoked by hand. The counter then
    // reads the 14 from the player it was given in OnPlayerSpawned.
    p.Coins = 14;
    p.CoinsChanged.Invoke();
    EXPECT_EQ(coins.text, "14");
    // The player goes first while the counter still follows it. Destroying the counter afterwards
    // must cope with a player that no longer exists.
    engine::Destroy(p.Owner());
    Frames(1, 0.02);
    EXPECT_NO_FATAL_FAILURE(engine::Destroy(uiObject));
    Frames(1, 0.02);
}

}  // namespace
}  // namespace zarvo
