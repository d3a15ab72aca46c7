// Worn equipment drawn on the character: the sample player templates' sprite parts follow
// the body's frame with the worn item's sprites and show nothing once it is taken off,
// every sample equipment template has a frame for every living frame of each class that
// may wear it, and a window shows the armour over the body.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/SdlBackend.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "presentation/sprites/SubAnimation.hpp"
#include "presentation/views/EquipmentSprites.hpp"
#include "presentation/views/WorldObjectView.hpp"
#include "tests/presentation/views/ClientWorldTest.hpp"
#include "world/Extensions.hpp"
#include "world/items/EquipmentItem.hpp"

namespace presentationtest {
namespace {

using namespace zarvo;

// Dresses sample characters and checks that each worn item's sprite part shows the picture
// matching the body's current frame. A test makes a wearer without its animator, picks a body
// frame by hand, puts an item into a slot and runs a frame, after which the part has looked up its
// own sprite by the body sprite's name. The item views are handed over through the shared player
// services, which the fixture saves and restores. The same name rule lets the content test compare
// whole sheets without drawing anything.
constexpr const char* kClasses[] = {"Warrior", "Archer", "Magician"};

class EquipmentSpritesTest : public ClientWorldTest {
protected:
    // The services are copied whole before the change, so TearDown can put back whatever was
    // there.
    void SetUp() override {
        ClientWorldTest::SetUp();
        saved = PlayerServices::Current();
        PlayerServices::Current().itemViews = &views;
    }
    // The shared services point at this fixture's views, so they are restored before the fixture
    // goes away.
    void TearDown() override {
        PlayerServices::Current() = saved;
        ClientWorldTest::TearDown();
    }
    // A player of that class template whose body shows the frame the test sets (its
    // animator and view are taken off).
    Player& Wearer(const char* templateName) {
        std::string error;
        engine::GameObject* o = engine::SceneReader::Instantiate(templateName, {}, error);
        EXPECT_NE(o, nullptr) << error;
        // A running animator or view would choose its own sprite and overwrite the frame that
        // ShowFrame sets.
        engine::Destroy(*o->GetComponent<engine::Animator>());
        engine::Destroy(*o->GetComponent<WorldObjectView>());
        Player& p = *o->GetComponent<Player>();
        for (std::size_t i = 0; i < p.equipmentInfo.size(); ++i) p.EquipmentAdd(ItemSlot());  // the slots
        return p;
    }
    static void ShowFrame(Player& p, const std::string& frame) {
        // A sprite path is the sheet, a '#' and the frame's name, as in
        // sprites/warrior.json#warrior_dead.
        p.Owner().GetComponent<engine::SpriteRenderer>()->SetSpriteByPath(Sheet(p) + "#" + frame);
    }
    // Relies on the object bearing its class template's name: "Warrior" gives
    // sprites/warrior.json.
    static std::string Sheet(const Player& p) {
        std::string kind = p.Owner().Name();
        // tolower is undefined for negative values, which a plain char can hold, hence the cast.
        for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "sprites/" + kind + ".json";
    }
    static SubAnimation& Part(Player& p, const char* location) {
        engine::GameObject* o = Extensions::FindRecursively(p.Owner(), location);
        EXPECT_NE(o, nullptr) << location;
        return *o->GetComponent<SubAnimation>();
    }
    static ItemSlot Sample(const char* name) {
        const ScriptableItem* data = ScriptableItem::dict().Find(name);
        EXPECT_NE(data, nullptr) << name;
        return ItemSlot(Item(*data), 1);
    }
    // Setting the slot stores the item, RefreshLocation passes its sprites to the part, and the
    // frame lets the part pick one. An empty ItemSlot takes the item off by the same path.
    void Wear(Player& p, std::size_t slot, const ItemSlot& item) {
        p.EquipmentSet(slot, item);
        p.RefreshLocation(slot);
        Frames(1);
    }

    EquipmentSprites views;
    PlayerServices saved;
};

TEST_F(EquipmentSpritesTest, AWornItemFollowsTheBodysFrameAndLeavesWithTheItem) {
    Player& p = Wearer("Warrior");
    ASSERT_EQ(p.equipmentInfo[0].location, "WeaponLocation");
    SubAnimation& weapon = Part(p, "WeaponLocation");
    // Before anything is worn the part is already wired to the body's renderer and its own, but
    // has no sprites to choose from.
    EXPECT_TRUE(weapon.spritesToAnimate.empty());
    ASSERT_EQ(weapon.sourceAnimation, p.Owner().GetComponent<engine::SpriteRenderer>());
    ASSERT_EQ(weapon.renderer, weapon.Owner().GetComponent<engine::SpriteRenderer>());

    Wear(p, 0, Sample("전사의 장검"));
    EXPECT_EQ(weapon.spritesToAnimate.size(), 32u) << "4 facings x (2 idle + 4 walk + 2 attack)";
    const struct {
        const char* frame;
        bool drawn;
    } frames[] = {{"warrior_walk_left_1", true}, {"warrior_attack_up_0", true}, {"warrior_dead", false}};
    // The sword stays on through all three frames. The dead frame has no counterpart among its 32
    // sprites, so the part must go blank and not keep the last picture.
    for (const auto& f : frames) {
        ShowFrame(p, f.frame);
        Frames(1);
        ASSERT_EQ(weapon.renderer->sprite != nullptr, f.drawn) << f.frame;
        if (!f.drawn) continue;
        // The item's sprite bears the body frame's name; the image file is what tells the two
        // apart.
        EXPECT_EQ(weapon.renderer->sprite->name, f.frame);
        EXPECT_NE(weapon.renderer->sprite->imageFile.find("equipment/WarriorSword.png"), std::string::npos);
    }
    EXPECT_EQ(Part(p, "ArmorLocation").renderer->sprite, nullptr) << "nothing worn there";

    // Back to a living frame, so that the blank part below is due to the empty slot and not to the
    // dead frame.
    ShowFrame(p, "warrior_idle_down_0");
    Wear(p, 0, ItemSlot());
    EXPECT_TRUE(weapon.spritesToAnimate.empty());
    EXPECT_EQ(weapon.renderer->sprite, nullptr);
}

TEST_F(EquipmentSpritesTest, EveryEquipmentTemplateDressesEveryClassThatMayWearIt) {
    for (const ScriptableItem* data : ScriptableItem::dict().All()) {
        const auto* equipment = dynamic_cast<const EquipmentItem*>(data);
        // The dictionary holds other kinds of item too; those have nothing to wear.
        if (!equipment) continue;
        std::set<std::string> names;
        // Names are collected once per item, because the body frames of several classes may be
        // looked up in them.
        for (const auto& s : EquipmentSprites::Resolve(equipment->sprites)) names.insert(s->name);
        for (const char* cls : kClasses) {
            if (!equipment->FitsClass(cls)) continue;
            std::string kind = cls;
            for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (const auto& body : engine::SpriteLibrary::Load("sprites/" + kind + ".json")) {
                // Equipment shows nothing on a dead body, so a missing sprite is right here.
                if (body->name == kind + "_dead") continue;
                EXPECT_TRUE(names.count(body->name)) << equipment->name << " has no " << body->name;
            }
        }
    }
    // A slot's location must name an object somewhere under the player, or its item would have no
    // part to be drawn on.
    for (const char* cls : kClasses) {
        Player& p = Wearer(cls);
        for (const EquipmentInfo& info : p.equipmentInfo)
            EXPECT_NE(Extensions::FindRecursively(p.Owner(), info.location), nullptr) << cls << " " << info.location;
    }
}

// In a window: the armour's grey covers the warrior's red coat, and the coat is back once
// the armour comes off.
TEST_F(EquipmentSpritesTest, AWindowShowsTheArmourOverTheBody) {
    // The drivers are chosen through the environment, so this comes before the window opens.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto backend = engine::SdlBackend::Open("equipment", 320, 180);
    ASSERT_TRUE(backend) << "no window could be opened";
    engine::Graphics::SetBackend(std::move(backend));
    engine::GameObject& cam = engine::GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 0, -10});
    // The size is half the view's height: 180 / (2 × 2.8125) = 32 pixels per unit, so a sprite
    // pixel fills one screen pixel.
    cam.AddComponent<engine::Camera>().orthographicSize = 2.8125f;  // 32 pixels per unit on 180 pixels

    Player& p = Wearer("Warrior");
    ShowFrame(p, "warrior_idle_down_0");
    // The coat's middle: pixel (16, 18) of the 32 x 32 frame centred on the view.
    const auto coat = [&] {
        // Lets a sprite change reach the part before the picture is taken.
        Frames(1);
        engine::Screenshot shot;
        EXPECT_TRUE(engine::Graphics::Capture(shot));
        // The frame's centre (16, 16) falls on the middle of the window, so row 18 is two pixels
        // below it: row 92, column 160 of the 320 × 180 picture.
        const std::size_t i = (static_cast<std::size_t>(shot.height / 2 + 2) * shot.width + shot.width / 2) * 4;
        return std::array<int, 3>{shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
    };
    const auto bare = coat();
    // Compares channels with a wide margin, so small changes to the artwork's shades don't matter.
    EXPECT_GT(bare[0], bare[2] + 60) << "the red coat";
    Wear(p, 2, Sample("철 갑옷"));
    const auto armoured = coat();
    EXPECT_LT(std::abs(armoured[0] - armoured[2]), 40) << "grey armour";
    EXPECT_GT(armoured[1], bare[1] + 40);
    Wear(p, 2, ItemSlot());
    // Exact equality holds because nothing animates the body between the pictures; a leftover
    // armour pixel would break it.
    EXPECT_EQ(coat(), bare);
    engine::Graphics::Reset();
}

}  // namespace
}  // namespace presentationtest
