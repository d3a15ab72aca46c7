// The world as a client draws it: the animation parameters that reach each creature's
// animator by state, the hit colour and the freeze, the quest mark and the drop label,
// the server that never animates, and the sample templates drawn in a real window (the
// SDL back end with the software renderer, under Xvfb or SDL's dummy driver).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/PngFile.hpp"
#include "engine/render/SdlBackend.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Tilemap.hpp"
#include "player/Player.hpp"
#include "player/RegisterPlayerComponents.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "presentation/views/WorldObjectView.hpp"
#include "replication/NetworkName.hpp"
#include "replication/RegisterReplicationComponents.hpp"
#include "tests/presentation/views/ClientWorldTest.hpp"
#include "tests/support/ClientWorldStandIns.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/FloatingText.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Npc.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"
#include "world/drops/GroundDrop.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/skills/ScriptableSkill.hpp"
#include "world/skills/Skill.hpp"

namespace presentationtest {
namespace {

using namespace zarvo;
using engine::Vector2;

using test::SettableAgent;

// Runs creatures through the world view and checks what a client would see of their state. Most
// tests set state, velocity, target or skills on a creature, run a frame so the view copies them
// on, and then read the animator, sprite colour or label. Creatures built by hand get a settable
// agent that supplies the velocity, while other tests read the sample templates. The last test
// compares two captured pictures, with and without the objects.
class WorldViewTest : public ClientWorldTest {
protected:
    // A creature of kind T with a sprite, an animator declaring nothing and the view.
    template <class T>
    T& Creature(const char* name, Vector2 at = {}) {
        engine::GameObject& o = engine::GameObject::Create(name);
        o.SetPosition({at.x, at.y, 0});
        // Points at the newest creature's agent, so a test with two creatures must save it in
        // between or fetch it again.
        agent = &o.AddComponent<SettableAgent>();
        o.AddComponent<engine::SpriteRenderer>();
        o.AddComponent<engine::Animator>();
        T& creature = o.AddComponent<T>();
        // Added last, when the creature, animator and sprite it works with are already on the
        // object.
        o.AddComponent<WorldObjectView>();
        return creature;
    }
    static engine::Animator& AnimatorOf(const engine::Component& c) {
        return *c.Owner().GetComponent<engine::Animator>();
    }

    SettableAgent* agent = nullptr;
};

TEST_F(WorldViewTest, APlayersAnimatorFollowsItsStateAndVelocity) {
    Player& p = Creature<Player>("Alice");
    Monster& target = Creature<Monster>("Slime", {0, 0});
    // Creating the slime moved the pointer to the slime's agent; this brings it back to the
    // player's.
    agent = p.Owner().GetComponent<SettableAgent>();
    Frames(1);
    struct Case {
        const char* what;
        std::string_view state;
        Vector2 velocity;
        bool moving;
        int direction;
        bool dead;
    };
    // One player runs through the cases in order. The larger part of the velocity picks the
    // direction, so (0.5, -2) gives 3, and the two standing cases expect the 1 left by "up". Cases
    // that leave out the last field have dead false.
    const std::vector<Case> cases = {
        {"right", Entity::kMoving, {2, 1}, true, 4},       {"left, a tie goes sideways", Entity::kMoving, {-1, 1}, true, 2},
        {"down", Entity::kMoving, {0.5f, -2}, true, 3},    {"up", Entity::kMoving, {-0.5f, 2}, true, 1},
        {"standing keeps the facing", Entity::kIdle, {0, 0}, false, 1},
        {"dead", Entity::kDead, {0, 0}, false, 1, true},
    };
    for (const Case& c : cases) {
        p.SetState(c.state);
        agent->velocity_ = c.velocity;
        Frames(1);
        const engine::Animator& a = AnimatorOf(p);
        EXPECT_EQ(a.GetBool("IsMoving"), c.moving) << c.what;
        EXPECT_EQ(a.GetInteger("Direction"), c.direction) << c.what;
        EXPECT_EQ(a.GetBool("IsDead"), c.dead) << c.what;
        // Moving, standing or dying must not look like an attack, as no skill is cast here.
        EXPECT_FALSE(a.GetBool("IsAttacking")) << c.what;
    }
    (void)target;
}

// The basic attack is the first skill (its name holds "Normal" and the weapon's word):
// its cast alone sets "IsAttacking", and with it "AttackSpeed" and the facing of the target.
TEST_F(WorldViewTest, APlayersFirstSkillIsTheBasicAttackOfItsAnimator) {
    Player& p = Creature<Player>("Alice", {0, 0});
    Monster& prey = Creature<Monster>("Slime", {-3, 1});
    Frames(1);
    // Level 0 stands for a skill in the list that is not learned yet.
    const auto learned = [](std::string_view name, std::int32_t level) {
        const ScriptableSkill* data = ScriptableSkill::dict().Find(name);
        EXPECT_NE(data, nullptr) << name;
        Skill skill(*data, 0);
        skill.level = level;
        return skill;
    };
    // Works on a copy and writes it back through SkillsSet, which replaces the entry at that
    // index.
    const auto cast = [&](std::size_t index) {
        Skill skill = p.skills()[index];
        skill.StartCast(Entity::NetworkNow());
        p.SkillsSet(index, skill);
    };
    const engine::Animator& a = AnimatorOf(p);
    // The order counts: index 0 is the basic attack and index 1 the other skill.
    p.SkillsAdd(learned("Normal 베기", 0));
    p.SkillsAdd(learned("WhirlWind 회오리베기", 1));
    p.setTarget(&prey);
    cast(0);
    Frames(1);
    EXPECT_FALSE(a.GetBool("IsAttacking")) << "a basic attack not learned yet";

    // The entry is replaced by a new skill, which also drops the cast begun above. Otherwise that
    // cast would now count as a learned basic attack and spoil the next check.
    p.SkillsSet(0, learned("Normal 베기", 1));
    cast(1);
    Frames(1);
    EXPECT_FALSE(a.GetBool("IsAttacking")) << "another skill's cast";
    // The prey lies at (-3, 1) and the sideways part is larger, so the facing is 2 although the
    // player stands still.
    EXPECT_EQ(a.GetInteger("Direction"), 2) << "facing the target on the left";
    cast(0);
    Frames(1);
    EXPECT_TRUE(a.GetBool("IsAttacking"));
    EXPECT_GT(a.GetFloat("AttackSpeed"), 0);
    // The animation's speed is the reciprocal of the attack's duration: an attackSpeed of 0.5
    // would play it at 2.
    EXPECT_FLOAT_EQ(a.GetFloat("AttackSpeed"), 1 / p.attackSpeed());
    Frames(2);  // the cast's 0.6 s are over
    EXPECT_FALSE(a.GetBool("IsAttacking"));
}

TEST_F(WorldViewTest, AMonstersAnimatorFacesItsTargetWhileCasting) {
    Monster& m = Creature<Monster>("Wolf", {0, 0});
    // Saved before the prey is created, because that call replaces the fixture's pointer.
    SettableAgent* own = agent;
    Monster& prey = Creature<Monster>("Slime", {-3, 1});
    Frames(1);
    m.setTarget(&prey);
    // Setting the state is enough for a monster; no skill is cast here.
    m.SetState(Entity::kCasting);
    Frames(1);
    EXPECT_EQ(AnimatorOf(m).GetInteger("Direction"), 2) << "the target lies to the left";
    EXPECT_FALSE(AnimatorOf(m).GetBool("IsMoving"));
    m.SetState(Entity::kMoving);
    // The target is still on the left, but a moving monster faces along its velocity, so the
    // direction becomes 1.
    own->velocity_ = {0, 3};
    Frames(1);
    EXPECT_TRUE(AnimatorOf(m).GetBool("IsMoving"));
    EXPECT_EQ(AnimatorOf(m).GetInteger("Direction"), 1);
    m.SetState(Entity::kDead);
    own->velocity_ = {};
    Frames(1);
    EXPECT_TRUE(AnimatorOf(m).GetBool("IsDead"));
}

TEST_F(WorldViewTest, HitColoursTintTheSpriteAndIceStopsTheAnimationUntilItEnds) {
    Monster& m = Creature<Monster>("Slime");
    Frames(1);
    auto& sprite = *m.Owner().GetComponent<engine::SpriteRenderer>();
    m.BodyColorChange(SkillType::Fire);
    Frames(1);
    EXPECT_NEAR(sprite.color.g, 73.0f / 255, 1e-6);
    // Fire tints the sprite without stopping the animation; that is what sets ice apart below.
    EXPECT_TRUE(AnimatorOf(m).Enabled());
    Frames(2);  // 0.5 s: the colour is over
    EXPECT_EQ(sprite.color.g, 1.0f);
    m.BodyColorChange(SkillType::Ice);  // for 0.25 s
    // Half the ice's 0.25 s, so the freeze can be seen while it lasts.
    Frames(1, 0.125);
    EXPECT_NEAR(sprite.color.b, 226.0f / 255, 1e-6);
    EXPECT_FALSE(AnimatorOf(m).Enabled()) << "frozen";
    // Brings the total to exactly 0.25 s. Halves and eighths are exact in binary, so the end is
    // not blurred by rounding, and the freeze must be over at the limit itself.
    Frames(1, 0.125);
    EXPECT_TRUE(AnimatorOf(m).Enabled());
    EXPECT_EQ(sprite.color.b, 1.0f);
}

TEST_F(WorldViewTest, TheQuestMarkAndTheDropTextReachTheirLabels) {
    engine::GameObject* npc = nullptr;
    engine::GameObject* coin = nullptr;
    std::string error;
    // The assignment inside the check is meant: it stores the object and fails the test when the
    // result is null.
    ASSERT_TRUE(npc = engine::SceneReader::Instantiate("Shopkeeper", {0, 0, 0}, error)) << error;
    ASSERT_TRUE(coin = engine::SceneReader::Instantiate("DropCoin", {2, 0, 0}, error)) << error;
    Frames(1);
    // Set after a first frame, so the labels must pick up a later change and not just their
    // starting text.
    npc->GetComponent<Npc>()->questOverlay = "!";
    coin->GetComponent<GroundDrop>()->txtOveray = "25";
    Frames(1);
    EXPECT_EQ(npc->Find("QuestOverlay")->GetComponent<engine::TextRenderer>()->text, "!");
    EXPECT_EQ(coin->Find("txtOveray")->GetComponent<engine::TextRenderer>()->text, "25");
    EXPECT_EQ(npc->Find("NameOverlay")->GetComponent<FloatingText>()->text, "Shopkeeper");
}

TEST_F(WorldViewTest, NpcsSharingATemplateEachShowTheNameTheServerSends) {
    for (const char* name : {"Elder", "Gatekeeper", "Guild Master", "Pet Keeper"}) {
        std::string error;
        engine::GameObject* server = engine::SceneReader::Instantiate("Shopkeeper", {0, 0, 0}, error);
        ASSERT_TRUE(server) << error;
        // Only the server's copy is renamed; the client's must learn the name from the bytes
        // written below.
        server->SetName(name);
        auto* sent = server->GetComponent<NetworkName>();
        ASSERT_NE(sent, nullptr) << "the template carries its name to clients";
        engine::NetworkWriter writer;
        sent->OnSerialize(writer, true);

        engine::GameObject* client = engine::SceneReader::Instantiate("Shopkeeper", {0, 0, 0}, error);
        ASSERT_TRUE(client) << error;
        // The client runs a frame under its template's name first, so the received name has to
        // replace a label already in use.
        Frames(1);
        engine::NetworkReader reader(writer.Bytes());
        client->GetComponent<NetworkName>()->OnDeserialize(reader, true);
        Frames(1);
        EXPECT_EQ(client->Find("NameOverlay")->GetComponent<FloatingText>()->text, name);
    }
}

TEST_F(WorldViewTest, AServerNeverStepsTheSpriteAnimations) {
    // Switched before the template is instantiated, so the view starts out on a server.
    network.client = false;
    std::string error;
    engine::GameObject* slime = engine::SceneReader::Instantiate("Slime", {0, 0, 0}, error);
    ASSERT_TRUE(slime) << error;
    Frames(2);
    EXPECT_FALSE(slime->GetComponent<engine::Animator>()->Enabled());
}

// The sample templates in a window: each creature's and drop's sprite covers the ground
// at its place, and the labels are drawn above them.
TEST_F(WorldViewTest, TheSampleCreaturesAndDropsAreDrawnInAWindow) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto backend = engine::SdlBackend::Open("world", 640, 360);
    ASSERT_TRUE(backend) << "no window could be opened";
    engine::Graphics::SetBackend(std::move(backend));

    engine::GameObject& cam = engine::GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 0, -10});
    auto& camera = cam.AddComponent<engine::Camera>();
    // 360 / (2 × 5.625) = 32 pixels per unit, the scale used again when world points are turned
    // into pixels.
    camera.orthographicSize = 5.625f;  // 32 pixels per unit on a 360-pixel-high view
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.AddComponent<engine::Tilemap>().LoadFromContent("tilemaps/Field.json");

    struct Placed {
        const char* templateName;
        Vector2 at;
        float label;  // the name label's height above the object, 0 for none
    };
    // Neighbours stand 3.5 units or 112 pixels apart, far more than the 12-pixel squares measured,
    // so a sprite can't be mistaken for the one beside it. The outermost, at x = ±7, lie at pixels
    // 96 and 544 of 640.
    const std::vector<Placed> placed = {
        {"Slime", {-7, 2}, 0.8f},          {"Wolf", {-3.5f, 2}, 0.8f},    {"Warrior", {0, 2}, 1.1f},
        {"Archer", {3.5f, 2}, 1.1f},       {"Magician", {7, 2}, 1.1f},    {"Shopkeeper", {-7, -2.5f}, 1.1f},
        {"WolfPup", {-3.5f, -2.5f}, 0},    {"DropCoin", {0, -2.5f}, 0},   {"DropHealingPotion", {3.5f, -2.5f}, 0},
        {"FireExplosion", {7, -2.5f}, 0}};
    std::vector<engine::GameObject*> objects;
    for (const Placed& p : placed) {
        std::string error;
        objects.push_back(engine::SceneReader::Instantiate(p.templateName, {p.at.x, p.at.y, 0}, error));
        ASSERT_TRUE(objects.back()) << error;
    }
    Frames(3);
    engine::Screenshot world, bare;
    ASSERT_TRUE(engine::Graphics::Capture(world));
    // The picture is saved before the checks, so their messages can name a file to look at.
    const std::string out = (std::filesystem::temp_directory_path() / "zarvo-world-view.png").string();
    ASSERT_TRUE(engine::PngFile::Save(world, out));
    // The objects go but camera and ground stay, so the second picture differs by what the objects
    // drew. The frame carries out the destruction before the capture.
    for (engine::GameObject* o : objects) engine::Destroy(*o);
    Frames(1);
    ASSERT_TRUE(engine::Graphics::Capture(bare));
    engine::Graphics::Reset();
    ASSERT_EQ(world.width, 640);
    ASSERT_EQ(bare.width, 640);
    // How much the 12 × 12 pixels at a world point differ from the bare ground, on average
    // per channel.
    const auto change = [&](Vector2 at) {
        // World y points up and pixel rows run down, hence the minus: (-7, 2) becomes pixel (96,
        // 116).
        const int cx = static_cast<int>(320 + at.x * 32), cy = static_cast<int>(180 - at.y * 32);
        long total = 0;
        for (int y = cy - 6; y < cy + 6; ++y)
            for (int x = cx - 6; x < cx + 6; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4 + c;
                    total += std::abs(world.rgba[i] - bare.rgba[i]);
                }
        // 432 samples, divided as whole numbers: a result above 2 means an average of at least 3,
        // and one below 1 means the sum stayed under 432.
        return total / (12 * 12 * 3);
    };
    for (const Placed& p : placed) {
        EXPECT_GT(change(p.at), 20) << p.templateName << " is not drawn at its place, see " << out;
        // Thin letters cover few of the square's pixels, so a label needs a much lower limit than
        // a sprite.
        if (p.label > 0)
            EXPECT_GT(change({p.at.x, p.at.y + p.label}), 2) << p.templateName << "'s label, see " << out;
    }
    // The control: a point between the two rows must match in both pictures, or the differences
    // above could come from the ground or camera having changed.
    EXPECT_LT(change({0, 0}), 1) << "nothing stands on the road, see " << out;
}

}  // namespace
}  // namespace presentationtest
