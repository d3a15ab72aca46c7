// The local player's controls on a client, driven through the input layer and judged by
// the commands the player's command table receives: the joystick and the movement keys,
// the hot keys (ignored while a text field has the focus), clicks on the ground, on
// monsters and on NPCs, the attack button's reach, the skillbar's targeting and the test
// attack's potion.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/RegisterClientComponents.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/render/Camera.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/player/RecordingCommands.hpp"
#include "tests/support/ClientWorldStandIns.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Npc.hpp"
#include "world/services/FollowCamera.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo::test {
namespace {

using engine::Input;
using engine::Key;
using engine::Vector2;
using Commands = std::vector<std::string>;

// The tests set typing to play a focused text field, and dialogues counts how often the controls
// opened the NPC dialogue.
struct TypingUi final : IPlayerUi {
    bool typing = false;
    int dialogues = 0;
    void ShowPopup(const std::string&) override {}
    bool AnyInputActive() const override { return typing; }
    void ShowNpcDialogue() override { ++dialogues; }
};

// The area name is whatever the test assigns, and zoom steps are kept in call order, so both
// directions of the camera interface can be checked.
struct AreaCamera final : FollowCamera {
    std::string area;
    void Follow(engine::GameObject*) override {}
    std::string AreaName() const override { return area; }
    void Zoom(float steps) override { zooms.push_back(steps); }
    std::vector<float> zooms;
};

// Effects and music share one list, which keeps their order relative to each other.
struct RecordingMusic final : SoundEffects {
    std::vector<std::string> played;
    void PlayEffect(std::string_view name) override { played.emplace_back(name); }
    void PlayVillage() override { played.emplace_back("village music"); }
    void PlayBattle1() override { played.emplace_back("battle music"); }
};

class PlayerControlTest : public enginetest::EngineTest {
protected:
    // The services are installed before the player is created, so its first frame already finds
    // them.
    void SetUp() override {
        EngineTest::SetUp();
        WorldNetwork::Install(&network);
        // The assignment replaces the whole set: services not named here go back to their defaults
        // instead of keeping an earlier test's pointers.
        PlayerServices::Current() = {.ui = &ui, .commands = &commands};
        FollowCamera::Install(&camera);
        SoundEffects::Install(&sounds);
        Input::Reset();
        // ClickAt converts world points through this camera, so it has to exist before a test
        // clicks.
        engine::GameObject& view = engine::GameObject::Create("Main Camera");
        view.SetTag("MainCamera");
        view.SetPosition({0, 0, -10});
        view.AddComponent<engine::Camera>();
        engine::GameObject& o = engine::GameObject::Create("Alice");
        o.AddComponent<engine::BoxCollider2D>().size = {0.8f, 0.8f};
        agent = &o.AddComponent<SettableAgent>();
        player = &o.AddComponent<Player>();
        // The player takes net id 1. AddMonster and AddNpc number on from the size of the map, so
        // the first creature becomes 2.
        network.ids[&o] = 1;
        Frames(1);
    }
    // The services point at members of this fixture and are cleared before those members go. The
    // network stays installed until the base class has finished, so anything torn down there can
    // still look up its id.
    void TearDown() override {
        Input::Reset();
        PlayerServices::Current() = {};
        FollowCamera::Install(nullptr);
        SoundEffects::Install(nullptr);
        EngineTest::TearDown();
        WorldNetwork::Install(nullptr);
    }

    Monster& AddMonster(Vector2 at, int health = 50) {
        engine::GameObject& o = engine::GameObject::Create("Slime");
        o.SetTag("Monster");
        o.SetPosition({at.x, at.y, 0});
        // The box reaches half a unit to each side. The walking targets in the click test follow
        // from it: a monster at x 3 is met at 2.5.
        o.AddComponent<engine::BoxCollider2D>().size = {1, 1};
        Monster& m = o.AddComponent<Monster>();
        m.setHealth(health);
        // The right side is evaluated before ids[&o] adds its entry, so the size still counts only
        // the earlier ids.
        network.ids[&o] = static_cast<std::uint32_t>(network.ids.size() + 1);
        return m;
    }
    Npc& AddNpc(Vector2 at) {
        engine::GameObject& o = engine::GameObject::Create("Shopkeeper");
        o.SetPosition({at.x, at.y, 0});
        o.AddComponent<engine::BoxCollider2D>().size = {1, 1};
        Npc& n = o.AddComponent<Npc>();
        n.setHealth(100);
        network.ids[&o] = static_cast<std::uint32_t>(network.ids.size() + 1);
        return n;
    }
    std::uint32_t Id(const Entity& e) const { return network.NetId(e.Owner()); }
    // Builds the same text that the recorder writes for a target command, with the entity's net
    // id.
    std::string Target(const Entity& e) const { return "CmdSetTarget " + std::to_string(Id(e)); }

    // One frame of input: what `feed` puts in, then the local player's controls.
    template <class F>
    Commands Step(F&& feed) {
        // BeginFrame comes first so that presses and scrolling of the last frame don't count
        // again. Take then hands over what this frame sent and leaves the recorder empty for the
        // next.
        Input::BeginFrame();
        feed();
        player->HandleLocalInput();
        return commands.Take();
    }
    // The release runs in a second frame whose commands are thrown away. Tapping D therefore
    // returns the start of the movement but not the stop that follows.
    Commands Tap(Key key) {
        const Commands sent = Step([key] { Input::FeedKey(key, true); });
        Step([key] { Input::FeedKey(key, false); });
        return sent;
    }
    // The pointer moves and the button goes down in the same frame. As in Tap, commands of the
    // release frame are not returned.
    Commands ClickAt(Vector2 world) {
        const Vector2 screen = engine::Camera::Main()->WorldToScreenPoint({world.x, world.y, 0});
        const Commands sent = Step([screen] {
            Input::FeedMouseMove(screen);
            Input::FeedMouseButton(0, true);
        });
        Step([] { Input::FeedMouseButton(0, false); });
        return sent;
    }

    ClientWorldNetwork network;
    RecordingCommands commands;
    TypingUi ui;
    AreaCamera camera;
    RecordingMusic sounds;
    SettableAgent* agent = nullptr;
    Player* player = nullptr;
    LogCapture logs;
};

TEST_F(PlayerControlTest, EachDirectionChangeSendsOneClearThenOneVelocity) {
    struct Case {
        const char* what;
        std::function<void()> feed;
        Commands expected;
    };
    // The rows share one input state and build on each other, so none can be moved or removed
    // alone. A row without a change expects no commands, and D with W gives (1, 1) scaled by
    // 1/sqrt(2), which is 0.707107.
    const std::vector<Case> frames = {
        {"nothing held", [] {}, {}},
        {"joystick right", [] { Input::SetJoystickAxis({1, 0}); }, {"CmdClearTarget", "CmdNavigateVelocity 1 0"}},
        {"held", [] {}, {}},
        {"joystick up", [] { Input::SetJoystickAxis({0, 1}); }, {"CmdClearTarget", "CmdNavigateVelocity 0 1"}},
        {"held", [] {}, {}},
        {"released", [] { Input::SetJoystickAxis({0, 0}); }, {"CmdClearTarget", "CmdNavigateVelocity 0 0"}},
        {"still released", [] {}, {}},
        {"key D", [] { Input::FeedKey(Key::D, true); }, {"CmdClearTarget", "CmdNavigateVelocity 1 0"}},
        {"and W: the diagonal at length 1",
         [] { Input::FeedKey(Key::W, true); },
         {"CmdClearTarget", "CmdNavigateVelocity 0.707107 0.707107"}},
        {"keys held", [] {}, {}},
        {"keys up",
         [] {
             // Both keys go up within one frame, so a single stop is sent. In separate frames, the
             // key still held would give a direction of its own first.
             Input::FeedKey(Key::D, false);
             Input::FeedKey(Key::W, false);
         },
         {"CmdClearTarget", "CmdNavigateVelocity 0 0"}},
        {"left arrow", [] { Input::FeedKey(Key::Left, true); }, {"CmdClearTarget", "CmdNavigateVelocity -1 0"}},
        {"arrow up", [] { Input::FeedKey(Key::Left, false); }, {"CmdClearTarget", "CmdNavigateVelocity 0 0"}},
    };
    for (const Case& c : frames) EXPECT_EQ(Step(c.feed), c.expected) << c.what;
}

TEST_F(PlayerControlTest, HotKeysAndTheJoystickWaitWhileATextFieldHasTheFocus) {
    Monster& near = AddMonster({2, 0});
    AddMonster({5, 0});
    AddMonster({1, 0}, 0);  // dead: never a target
    Frames(1);
    ui.typing = true;
    EXPECT_EQ(Tap(Key::Tab), Commands{});
    EXPECT_EQ(Tap(Key::Escape), Commands{});
    // The joystick stays pushed in the input layer although the controls ignore it, which is why
    // it is set back to zero below.
    EXPECT_EQ(Step([] { Input::SetJoystickAxis({1, 0}); }), Commands{});
    EXPECT_EQ(Tap(Key::D), Commands{});

    ui.typing = false;
    // The last direction sent is still zero, so a centred joystick is no change and there is no
    // late stop command.
    EXPECT_EQ(Step([] { Input::SetJoystickAxis({0, 0}); }), Commands{}) << "nothing was sent while typing";
    // By distance alone the dead monster at 1 would win; it is passed over for the living one at
    // 2.
    EXPECT_EQ(Tap(Key::Tab), Commands{Target(near)}) << "the nearest living monster, however far";
    EXPECT_EQ(Tap(Key::Escape), Commands{"CmdCancelAction"});
}

TEST_F(PlayerControlTest, TheAttackButtonReachesSevenForArchersAndThreeAndAHalfForOthers) {
    struct Case {
        const char* className;
        float distance;
        const char* area;
        float speed;
        bool attacks;
    };
    // The pairs 7 and 7.01, and 3.5 and 3.51, show that the limit itself still counts as in reach.
    // The magician rows stand at distance 1, so only the area or a speed of 0 can hold the attack
    // back.
    const std::vector<Case> cases = {
        {"Archer", 7.0f, "", 3.5f, true},     {"Archer", 7.01f, "", 3.5f, false},
        {"Archer", 6.0f, "", 3.5f, true},     {"Warrior", 6.0f, "", 3.5f, false},
        {"Warrior", 3.5f, "", 3.5f, true},    {"Warrior", 3.51f, "", 3.5f, false},
        {"Magician", 1.0f, "마을", 3.5f, false},  // the village (translation of VILLIGE)
        {"Magician", 1.0f, "필드", 3.5f, true}, {"Magician", 1.0f, "", 0.0f, false},
    };
    for (const Case& c : cases) {
        Monster& m = AddMonster({c.distance, 0});
        Frames(1);
        player->setClassName(c.className);
        camera.area = c.area;
        agent->speed_ = c.speed;
        player->AutoTarget();
        // An attack selects its target before using the skill. A refused one sends nothing, not
        // even the selection.
        const Commands expected = c.attacks ? Commands{Target(m), "CmdUseSkill 0"} : Commands{};
        EXPECT_EQ(commands.Take(), expected) << c.className << " at " << c.distance << " in '" << c.area << "'";
        // The monster has to be gone before the next case: the one at 7.0 would otherwise be
        // attacked in the case for 7.01.
        engine::Destroy(m.Owner());
        Frames(1);
    }
}

TEST_F(PlayerControlTest, SkillbarSkillsReachTenAndAHalf) {
    // One monster stands exactly at the limit of 10.5 and the other half a unit beyond it.
    Monster& near = AddMonster({10.5f, 0});
    Monster& far = AddMonster({0, 11});
    Frames(1);
    struct Case {
        const char* what;
        Entity* target;
        std::int32_t skill;
        Commands expected;
    };
    // In the second row a living target is out of reach while the other monster is within it, and
    // still nothing is sent: a living target is not swapped for a nearer one. In the last row the
    // nearest monster is at 10.5, beyond the 3.5 of the attack button.
    const std::vector<Case> cases = {
        {"a living target in reach", &near, 3, {"CmdUseSkill 3"}},
        {"a living target out of reach", &far, 3, {}},
        {"no target: the nearest within reach", nullptr, 2, {Target(near), "CmdUseSkill 2"}},
        {"skill 0 without a target follows the attack button (3.5)", nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        // Set in each row, with null clearing the target left by the row before.
        player->setTarget(c.target);
        player->TargetNearest(c.skill);
        EXPECT_EQ(commands.Take(), c.expected) << c.what;
    }
    near.setHealth(0);
    near.SetState(Entity::kDead);
    far.Owner().SetPosition({0, 10.6f, 0});
    // The dead monster stays selected, so the skill has to look for another target. The other one,
    // moved from 11 to 10.6, is still 0.1 too far.
    player->setTarget(&near);
    player->TargetNearest(1);
    EXPECT_EQ(commands.Take(), Commands{}) << "a dead target: the nearest living one is beyond 10.5";
}

TEST_F(PlayerControlTest, TheTestAttackAsksForAPotionAtSixtyFourOrLess) {
    // At 30 the monster is outside the reach of both the attack button and the skillbar, yet the
    // test attack still selects it.
    Monster& m = AddMonster({30, 0});
    Frames(1);
    player->_healthMax = {200, 0};
    for (const auto& [health, potion] : std::vector<std::pair<int, bool>>{{65, false}, {64, true}, {1, true}}) {
        player->setHealth(health);
        player->TestAttack();
        Commands expected{Target(m), "CmdUseSkill 0"};
        // The potion is asked for first, ahead of the selection and the skill.
        if (potion) expected.insert(expected.begin(), "CmdUseInventoryHealthPotion");
        EXPECT_EQ(commands.Take(), expected) << "health " << health;
    }
}

TEST_F(PlayerControlTest, ClicksSelectFirstAndActOnTheSecondClick) {
    player->indicatorTemplate = "";  // no marker template: the commands alone
    Monster& slime = AddMonster({3, 0});
    Npc& npc = AddNpc({-4, 0});
    Frames(1);

    const Commands ground = ClickAt({0, 3});
    // Stops the test on a wrong count, because the elements are read by index next.
    ASSERT_EQ(ground.size(), 2u);
    EXPECT_EQ(ground[0], "CmdClearTarget");
    EXPECT_EQ(ground[1], "CmdNavigateDestination 0 3 0") << "no mesh: the point itself, stopping at 0";

    EXPECT_EQ(ClickAt({3, 0}), Commands{Target(slime)}) << "a new entity is selected and nothing else";
    // A click only sends the selection; the target itself changes here. Without this line the next
    // click would count as a first one again.
    player->setTarget(&slime);  // the server's answer
    EXPECT_EQ(ClickAt({3, 0}), Commands{"CmdNavigateDestination 2.5 0 0"})
        << "no skills: walk to the collider's edge, stopping at 0";

    EXPECT_EQ(ClickAt({-4, 0}), Commands{Target(npc)});
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Info), std::vector<std::string>{"Npc Clicked!!!"});
    player->setTarget(&npc);
    // The near edge is at -4 + 0.5 = -3.5. The last number is the stopping distance: 1 for an NPC,
    // where the monster had 0.
    EXPECT_EQ(ClickAt({-4, 0}), Commands{"CmdNavigateDestination -3.5 0 1"}) << "too far: walk to interaction range";
    EXPECT_EQ(ui.dialogues, 0);
    // From -2.8 the edge at -3.5 is 0.7 away, less than the stopping distance of 1.
    player->Owner().SetPosition({-2.8f, 0, 0});
    Frames(1);
    // Opening the dialogue happens on the client alone, so no command is expected.
    EXPECT_EQ(ClickAt({-4, 0}), Commands{}) << "within reach the dialogue opens";
    EXPECT_EQ(ui.dialogues, 1);
}

TEST_F(PlayerControlTest, TheMarkerGoesWithATargetThatLeaves) {
    engine::RegisterClientComponents();  // the marker's sprite and animator
    player->indicatorTemplate = "Indicator";
    Monster& slime = AddMonster({3, 0});
    Frames(1);
    ClickAt({3, 0});
    ASSERT_NE(player->indicator, nullptr);
    // The marker is a child of the selected creature, so it is destroyed together with it.
    EXPECT_EQ(player->indicator->Parent(), &slime.Owner());
    engine::Destroy(slime.Owner());  // out of view: the marker goes with it
    Frames(1);
    // The player's reference must read as null by now, since the key press and the click that
    // follow go through the controls again.
    EXPECT_EQ(player->indicator, nullptr);
    EXPECT_EQ(Tap(Key::D), (Commands{"CmdClearTarget", "CmdNavigateVelocity 1 0"}));
    ClickAt({0, 3});
    EXPECT_NE(player->indicator, nullptr) << "a new marker for the destination";
}

TEST_F(PlayerControlTest, TheWheelAndAPinchZoomTheCamera) {
    // Scrolling by 3 gives one zoom step of 1 and scrolling by -1 gives -1, so the wheel's
    // direction counts and not its amount.
    Step([] { Input::FeedScroll({0, 3}); });
    Step([] { Input::FeedScroll({0, -1}); });
    Step([] {});
    // The first frame with two fingers only sets the starting distance of 100 pixels and adds no
    // zoom.
    Step([] {
        Input::FeedTouch(0, engine::TouchPhase::Began, {100, 100});
        Input::FeedTouch(1, engine::TouchPhase::Began, {200, 100});
    });
    // The fingers go from 100 to 160 pixels apart. The 60 pixels give the expected step of 1.5,
    // which is one step for 40 pixels.
    Step([] {
        Input::FeedTouch(0, engine::TouchPhase::Moved, {80, 100});
        Input::FeedTouch(1, engine::TouchPhase::Moved, {240, 100});  // 60 pixels apart more
    });
    EXPECT_EQ(camera.zooms, (std::vector<float>{1, -1, 1.5f}));
    EXPECT_EQ(commands.Take(), Commands{}) << "two touches neither select nor move";
}

TEST_F(PlayerControlTest, MusicFollowsTheVillageArea) {
    camera.area = "마을";
    player->PlayBGM();
    camera.area = "사냥터";
    player->PlayBGM();
    // Two calls give two entries, one for each area name, in the order they were made.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"village music", "battle music"}));
}

}  // namespace
}  // namespace zarvo::test
