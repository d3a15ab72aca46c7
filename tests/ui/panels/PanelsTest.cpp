// The target, pet, respawn, shortcut, minimap and teleport panels through the widget tree:
// what each shows for the local player's state and the commands its buttons send.
#include <gtest/gtest.h>

#include "engine/app/Application.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/render/Camera.hpp"
#include "engine/widgets/Slider.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "ui/panels/UIMinimap.hpp"
#include "ui/panels/UIPetStatus.hpp"
#include "ui/panels/UIRespawn.hpp"
#include "ui/panels/UIShortcuts.hpp"
#include "ui/panels/UITarget.hpp"
#include "ui/panels/UITeleport.hpp"
#include "world/content/GameConfig.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Pet.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using engine::Vector3;

// Looks the text up in the same shared table the panels' wording is compared with, so the
// expectations follow the table and don't repeat its wording. The tests also check that the keys
// they use give non-empty text.
std::string Tr(std::string_view key) { return csLanguageTrans::Shared().GetTransLang(key); }

// Builds each panel by hand in place of a loaded scene. A test wires the widgets it needs, changes
// the local player, runs a frame so that the panel refreshes, then reads the widgets or clicks
// them and looks at the recorded commands.
class PanelsTest : public UiTest {
protected:
    // Puts the panel component on a holder and makes the visible part a child of it. Hiding that
    // child leaves the holder active, so the component can still show the panel again on a later
    // frame. Pass shown as true for panels that have to start open.
    template <class P>
    P& PanelOf(const std::string& name, bool shown = false) {
        auto& holder = GameObject::Create(name, &canvas->Owner());
        auto& panel = holder.AddComponent<P>();
        panel.panel = &Widget(name + "Panel", {0, 0}, {400, 300}, &holder);
        panel.panel->SetActive(shown);
        return panel;
    }
    // A button with a label below it, for code that looks for the caption through
    // UIUtils::FirstLabel. The pet panel marks an active flag by making that caption bold.
    engine::Button& Captioned(const std::string& name, engine::Vector2 at, GameObject* parent) {
        auto& b = ButtonAt(name, at, parent);
        LabelOn("Caption", b.Owner());
        return b;
    }
    // The position is set before the component is added, so the creature never exists at another
    // place.
    template <class T>
    T& Creature(const std::string& name, Vector3 at) {
        auto& o = GameObject::Create(name);
        o.SetPosition(at);
        return o.AddComponent<T>();
    }
    // Gives each label a box of its own, named after it, so several texts can share one parent.
    engine::Label& Text(GameObject& parent, const std::string& name) {
        return LabelOn(name, Widget(name + "Box", {0, 200}, {200, 20}, &parent));
    }
    // Decodes only the first argument and expects it to be a string. The reader is made anew for
    // each call, so reading doesn't use up the recorded command.
    static std::string TextArgument(const SentCommand& c) {
        engine::NetworkReader reader(c.arguments);
        return engine::net::NetValue<std::string>::Read(reader);
    }
};

TEST_F(PanelsTest, TargetPanelShowsALivingOtherAndItsInviteButtons) {
    auto& target = PanelOf<UITarget>("Target");
    target.nameText = &Text(*target.panel, "Name");
    target.healthSlider = &Widget("Health", {0, 0}, {200, 20}, target.panel).AddComponent<engine::Slider>();
    target.tradeButton = &ButtonAt("Trade", {0, 40}, target.panel);
    target.guildInviteButton = &ButtonAt("Guild", {100, 40}, target.panel);
    target.partyInviteButton = &ButtonAt("Party", {200, 40}, target.panel);
    Player& me = MakeLocalPlayer("Alice");
    auto& slime = Creature<Monster>("Slime", {0.5f, 0, 0});
    auto& dead = Creature<Monster>("Dead slime", {1, 0, 0});
    auto& bob = Creature<Player>("Bob", {0.5f, 0.5f, 0});
    Frame();
    dead.setHealth(0);
    slime.setHealth(slime.healthMax() / 2);
    bob.setHealth(bob.healthMax());

    struct Case {
        const char* what;
        Entity* target;
        Entity* next;
        bool shown;
        const char* name;
        bool buttons;
    };
    // Each row is a target, a queued next target and the result. Null, oneself and a dead creature
    // hide the panel. With the slime as target and Bob queued, Bob is shown. Only players get the
    // trade and party buttons, so the slime's row has them off.
    const Case cases[] = {
        {"no target", nullptr, nullptr, false, "", false},
        {"oneself", &me, nullptr, false, "", false},
        {"a dead creature", &dead, nullptr, false, "", false},
        {"a living monster", &slime, nullptr, true, "Slime", false},
        {"the queued target first", &slime, &bob, true, "Bob", true},
        {"another player", &bob, nullptr, true, "Bob", true},
    };
    for (const Case& c : cases) {
        me.setTarget(c.target);
        me.setNextTarget(c.next);
        Frame();
        EXPECT_EQ(target.IsShown(), c.shown) << c.what;
        // The texts and buttons of a hidden panel are not part of the expectation, so they aren't
        // compared.
        if (!c.shown) continue;
        EXPECT_EQ(target.nameText->text, c.name) << c.what;
        EXPECT_EQ(target.tradeButton->Owner().ActiveSelf(), c.buttons) << c.what;
        EXPECT_EQ(target.partyInviteButton->Owner().ActiveSelf(), c.buttons) << c.what;
        // Stays hidden even for Bob, whose trade and party buttons show, because the local player
        // has no guild to invite him to.
        EXPECT_FALSE(target.guildInviteButton->Owner().ActiveSelf()) << c.what << ": not in a guild";
    }
    // The last case left Bob as the target. The slime was set to half its health, so a slider
    // still showing the slime would fail here.
    EXPECT_FLOAT_EQ(target.healthSlider->Value(), 1.0f) << "Bob at full health";

    // The party invite waits for the risky-action time and needs the other within reach.
    struct Invite {
        float riskyIn;
        Vector3 bobAt;
        bool clickable;
    };
    // One row passes both conditions and the other two break one each: a wait of 5 seconds with
    // Bob close by, then no wait with Bob 9 units away.
    const Invite invites[] = {{0, {0.5f, 0.5f, 0}, true}, {5, {0.5f, 0.5f, 0}, false}, {0, {9, 0, 0}, false}};
    for (const Invite& i : invites) {
        // The wait is stored as a point in network time, not as a duration. An offset of 0 sets it
        // to the current moment, which already counts as over.
        me.setNextRiskyActionTime(static_cast<float>(Entity::NetworkNow()) + i.riskyIn);
        bob.Owner().SetPosition(i.bobAt);
        Frame();
        EXPECT_EQ(target.partyInviteButton->interactable, i.clickable) << i.riskyIn << " " << i.bobAt.x;
    }
    // The last row left Bob out of reach, so the wait and the position are put back and a frame is
    // run to make the button clickable before the click.
    me.setNextRiskyActionTime(0);
    bob.Owner().SetPosition({0.5f, 0.5f, 0});
    Frame();
    Click(target.partyInviteButton->Owner());
    ASSERT_EQ(CommandNames(), std::vector<std::string>{"CmdPartyInvite"});
    EXPECT_EQ(TextArgument(commands[0]), "Bob");
}

TEST_F(PanelsTest, PetPanelShowsTheActivePetAndSendsTheOppositeFlag) {
    auto& status = PanelOf<UIPetStatus>("Pet");
    status.healthSlider = &Widget("Health", {0, 0}, {200, 20}, status.panel).AddComponent<engine::Slider>();
    // The panel writes its tooltip text into this component, so it has to sit on the slider's own
    // object. The experience slider needs one as well.
    status.healthSlider->Owner().AddComponent<UIShowToolTip>();
    status.experienceSlider = &Widget("Experience", {0, 30}, {200, 20}, status.panel).AddComponent<engine::Slider>();
    status.experienceSlider->Owner().AddComponent<UIShowToolTip>();
    status.levelText = &Text(*status.panel, "Level");
    status.autoAttackButton = &Captioned("Auto", {0, 60}, status.panel);
    status.defendOwnerButton = &Captioned("Defend", {100, 60}, status.panel);
    Player& me = MakeLocalPlayer();
    Frame();
    EXPECT_FALSE(status.IsShown()) << "no pet";
    auto& pet = Creature<Pet>("Wolf pup", {1, 0, 0});
    pet.setOwner(&me);
    Frame();
    pet.setLevel(3);
    pet.setHealth(pet.healthMax());
    // The two flags start out different, so the bold captions and the sent values can't pass if
    // the panel mixes the flags up or treats both alike.
    pet.setAutoAttack(true);
    pet.setDefendOwner(false);
    me.setActivePet(&pet);
    Frame();
    ASSERT_TRUE(status.IsShown());
    EXPECT_EQ(status.levelText->text, "Lv.3");
    EXPECT_EQ(status.healthSlider->GetComponent<UIShowToolTip>()->text,
              "Health: " + std::to_string(pet.healthMax()) + " / " + std::to_string(pet.healthMax()));
    // No experience is given to the pet, so the first number stays 0 at level 3.
    EXPECT_EQ(status.experienceSlider->GetComponent<UIShowToolTip>()->text,
              "Experience: 0 / " + std::to_string(pet.experienceMax()));
    EXPECT_TRUE(UIUtils::FirstLabel(&status.autoAttackButton->Owner())->bold);
    EXPECT_FALSE(UIUtils::FirstLabel(&status.defendOwnerButton->Owner())->bold);
    Click(status.autoAttackButton->Owner());
    Click(status.defendOwnerButton->Owner());
    ASSERT_EQ(CommandNames(), (std::vector<std::string>{"CmdPetSetAutoAttack", "CmdPetSetDefendOwner"}));
    // The flag travels as a single byte holding the wanted new state, not as a request to flip.
    // Auto attack is on, so 0 is sent; defend owner is off, so 1 is sent.
    EXPECT_EQ(commands[0].arguments, std::vector<std::uint8_t>{0}) << "auto attack on: asks for off";
    EXPECT_EQ(commands[1].arguments, std::vector<std::uint8_t>{1}) << "defend owner off: asks for on";
}

TEST_F(PanelsTest, RespawnHidesForTenSecondsAfterTheClick) {
    auto& respawn = PanelOf<UIRespawn>("Respawn");
    respawn.button = &ButtonAt("Respawn", {10, 10}, respawn.panel);
    Player& me = MakeLocalPlayer();
    Frame();
    EXPECT_FALSE(respawn.IsShown()) << "alive";
    // Zero health is what brings the panel up, and the player stays dead for the rest of the test,
    // so any later hiding comes from the click alone.
    me.setHealth(0);
    Frame();
    ASSERT_TRUE(respawn.IsShown());
    Click(respawn.button->Owner());
    EXPECT_EQ(CommandNames(), std::vector<std::string>{"CmdRespawn"});
    EXPECT_FALSE(respawn.IsShown());
    Frames(39, 0.25);  // 9.75 s, still dead: the server has not revived yet
    EXPECT_FALSE(respawn.IsShown());
    // The steps now add up to 41 times 0.25, or 10.25 s. Going just past ten seconds keeps the
    // test from depending on the exact boundary.
    Frames(2, 0.25);
    EXPECT_TRUE(respawn.IsShown()) << "10 s later the button is back while still dead";
}

TEST_F(PanelsTest, ShortcutsFlipWindowsAndQuitThroughTheDialog) {
    auto& row = PanelOf<UIShortcuts>("Shortcuts", true);
    // PanelOf makes the panel 400 wide. The buttons are placed every 90 units, so the row is
    // widened to 1000 to hold them.
    row.panel->GetComponent<engine::RectTransform>()->SetTopLeft({0, 0}, {1000, 300});
    std::vector<GameObject*> windows;
    float x = 0;
    // Pairs describes each button and its window through member pointers, so the test wires
    // whatever the table lists and a new entry is covered without a change here. The windows
    // vector is filled in the same order, which lets the loop below use one index for both.
    for (const UIShortcuts::Pair& pair : UIShortcuts::Pairs()) {
        row.*pair.button = &ButtonAt(std::string(pair.name) + "Button", {x, 0}, row.panel);
        x += 90;
        // Placed at y 400, below the 300 high row, so an opened window doesn't cover the buttons
        // that must close it again.
        auto& window = Widget(std::string(pair.name) + "Window", {0, 400}, {100, 100});
        window.SetActive(false);
        row.*pair.window = &window;
        windows.push_back(&window);
    }
    row.quitButton = &ButtonAt("Quit", {0, 100}, row.panel);
    auto& dialogHolder = GameObject::Create("DialogHolder", &canvas->Owner());
    auto& dialog = dialogHolder.AddComponent<UIPopupDialog>();
    dialog.panel = &Widget("Dialog", {500, 200}, {300, 200}, &dialogHolder);
    dialog.messageText = &LabelOn("Message", *dialog.panel);
    dialog.okButton = &ButtonAt("Ok", {10, 150}, dialog.panel);
    dialog.panel->SetActive(false);
    row.popupDialog = &dialog;
    Player& me = MakeLocalPlayer();
    Frame();
    ASSERT_TRUE(row.IsShown());
    // The first click has to open the window and the second to close it, which leaves every window
    // closed before the next pair is tried.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Click((row.*UIShortcuts::Pairs()[i].button)->Owner());
        EXPECT_TRUE(windows[i]->ActiveSelf()) << UIShortcuts::Pairs()[i].name;
        Click((row.*UIShortcuts::Pairs()[i].button)->Owner());
        EXPECT_FALSE(windows[i]->ActiveSelf()) << UIShortcuts::Pairs()[i].name;
    }
    Click(row.quitButton->Owner());
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.messageText->text, Tr("SURETOEXIT"));
    EXPECT_FALSE(Tr("SURETOEXIT").empty());
    // The quit button on its own only opens the question; the request to quit is made by the OK
    // button further down.
    EXPECT_FALSE(engine::Application::QuitRequested());
    Click(dialog.okButton->Owner());
    EXPECT_TRUE(engine::Application::QuitRequested());

    me.setHealth(0);
    Frame();
    EXPECT_FALSE(row.IsShown()) << "dead";
}

TEST_F(PanelsTest, MinimapZoomStaysWithinItsLimits) {
    auto& minimap = PanelOf<UIMinimap>("Minimap");
    minimap.plusButton = &ButtonAt("Plus", {0, 0}, minimap.panel);
    minimap.minusButton = &ButtonAt("Minus", {100, 0}, minimap.panel);
    minimap.sceneText = &Text(*minimap.panel, "Scene");
    minimap.minimapCamera = &GameObject::Create("MinimapCamera").AddComponent<engine::Camera>();
    MakeLocalPlayer();
    Frame();
    EXPECT_TRUE(minimap.IsShown());
    EXPECT_EQ(minimap.sceneText->text, engine::SceneManager::ActiveSceneName());
    struct Case {
        float size;
        bool plus;
        float expected;
    };
    // A click moves the camera size by 5 and the result is held between 5 and 50. Plus shrinks the
    // size and so zooms in: 20 becomes 15, while 7 would become 2 and stops at 5. Minus takes 48
    // to 53, which stops at 50. At either limit a further click changes nothing.
    const Case cases[] = {{7, true, 5}, {5, true, 5}, {48, false, 50}, {50, false, 50}, {20, true, 15}};
    for (const Case& c : cases) {
        // Set directly before each click, so the rows don't depend on one another.
        minimap.minimapCamera->orthographicSize = c.size;
        Click((c.plus ? minimap.plusButton : minimap.minusButton)->Owner());
        EXPECT_EQ(minimap.minimapCamera->orthographicSize, c.expected) << c.size << (c.plus ? " +" : " -");
    }
    SetLocal(nullptr);
    Frame();
    EXPECT_FALSE(minimap.IsShown());
}

TEST_F(PanelsTest, TeleportChecksTheScrollFirstThenTheLevel) {
    auto& config = GameObject::Create("GameConfig").AddComponent<GameConfig>();
    // Each entry holds the shown name, the scene to load, the position there and the required
    // level. The second one is used throughout: it asks for level 20 while the player starts at
    // 10.
    config.spawnmap = {{"마을", "Village", {0, 0, 0}, 1}, {"들판", "Field", {5, -3, 0}, 20}};
    auto& popupHolder = GameObject::Create("PopupHolder", &canvas->Owner());
    auto& popup = popupHolder.AddComponent<UIPopup>();
    popup.panel = &Widget("Popup", {600, 0}, {300, 100}, &popupHolder);
    popup.messageText = &LabelOn("Message", *popup.panel);
    popup.panel->SetActive(false);
    auto& teleport = PanelOf<UITeleport>("Teleport", true);
    teleport.slotTemplate = "UITeleportSlot";
    teleport.content = &Widget("Content", {0, 40}, {300, 200}, teleport.panel);
    teleport.uiPopup = &popup;
    teleport.title = &Text(*teleport.panel, "Title");
    Player& me = MakeLocalPlayer();
    me.setLevel(10);
    Frame();
    // The number in brackets is the count of scrolls carried, 0 here and 2 after the items are
    // added.
    EXPECT_EQ(teleport.title->text, "Teleport(0)");
    ASSERT_EQ(teleport.content->ChildCount(), 2u);
    EXPECT_EQ(UIUtils::FirstLabel(&teleport.content->Child(1))->text, "들판");
    // Fetches the button again for each click, so a slot that is rebuilt during a frame doesn't
    // leave the test with an old pointer.
    const auto field = [&] { return teleport.content->Child(1).GetComponent<UITeleportSlot>()->button; };

    Click(field()->Owner());
    EXPECT_EQ(popup.messageText->text, Tr("TELEPORT_ERROR")) << "no scroll comes first, whatever the level";
    // Closed again before the next attempt, so the popup starts that one hidden.
    popup.panel->SetActive(false);

    // The scroll is created under its translated name, the same text the panel has to look for
    // when it counts.
    me.InventoryAdd(SampleItem(Tr("TELEPORT_SCROLL"), 2));
    Frame();
    EXPECT_EQ(teleport.title->text, "Teleport(2)");
    Click(field()->Owner());
    // With scrolls in the bag the level is checked next. The message starts with the level the
    // destination asks for, not the player's own 10.
    EXPECT_EQ(popup.messageText->text, "20" + Tr("TELEPORT_REQLEVEL"));
    // A refused teleport leaves the window open and sends nothing; only the successful one further
    // down closes it.
    EXPECT_TRUE(teleport.IsShown());
    EXPECT_TRUE(commands.empty());

    // Exactly the required level, which is enough.
    me.setLevel(20);
    Frame();
    Click(field()->Owner());
    EXPECT_FALSE(teleport.IsShown());
    ASSERT_EQ(CommandNames(), std::vector<std::string>{"CmdMapTeleport"});
    // One reader takes both arguments, so they have to be read in the order they were written:
    // first the scene name, then the position.
    engine::NetworkReader reader(commands[0].arguments);
    EXPECT_EQ(engine::net::NetValue<std::string>::Read(reader), "Field");
    EXPECT_EQ(engine::net::NetValue<Vector3>::Read(reader), (Vector3{5, -3, 0}));
    // Were a key to give empty text, the comparisons above could pass without any message being
    // shown.
    for (const char* key : {"TELEPORT_ERROR", "TELEPORT_REQLEVEL", "TELEPORT_SCROLL"})
        EXPECT_FALSE(Tr(key).empty()) << key;
}

}  // namespace
}  // namespace uitest
