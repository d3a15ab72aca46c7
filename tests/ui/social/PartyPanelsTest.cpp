// The party window, the HUD's member list and the invitation pop-up through the widget
// tree: rows and their actions by who looks, the share toggles, the fading by distance.
#include <gtest/gtest.h>

#include <limits>

#include "engine/widgets/LayoutGroup.hpp"
#include "engine/widgets/Slider.hpp"
#include "engine/widgets/Toggle.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIUtils.hpp"
#include "ui/social/UIParty.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

// Sets up the party window and the HUD list side by side, both fed from the party of the local
// player Alice. Tests change that party or the players' positions, run a frame, and then compare
// the rows of each with what Alice should see.
class PartyPanelsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& holder = GameObject::Create("Party", &canvas->Owner());
        window = &holder.AddComponent<UIParty>();
        window->panel = &Widget("PartyPanel", {0, 0}, {400, 500}, &holder);
        window->slotTemplate = "UIPartyMemberSlot";
        window->memberContent = &Widget("Members", {0, 60}, {400, 300}, window->panel);
        window->memberContent->AddComponent<engine::LayoutGroup>();
        window->currentCapacityText = &LabelOn("Current", *window->panel);
        window->maximumCapacityText = &LabelOn("Maximum", *window->panel);
        // Pairs the address of each toggle field with its x position, so both toggles are built
        // alike. They are 80 wide and 100 apart, so a click on one can't land on the other.
        for (auto [toggle, x] : {std::pair{&window->experienceShareToggle, 0.0f}, {&window->goldShareToggle, 100.0f}})
            *toggle = &Widget("Share", {x, 400}, {80, 30}, window->panel).AddComponent<engine::Toggle>();
        window->panel->SetActive(true);

        auto& hudHolder = GameObject::Create("PartyHUD", &canvas->Owner());
        hud = &hudHolder.AddComponent<UIPartyHUD>();
        hud->panel = &Widget("PartyHudPanel", {800, 0}, {200, 400}, &hudHolder);
        // The HUD has no separate content object: its rows are direct children of the panel, so
        // the child count of the panel is the number of rows.
        hud->memberContent = hud->panel;
        hud->memberContent->AddComponent<engine::LayoutGroup>();
        hud->slotTemplate = "UIPartyHUDMemberSlot";
        // The x of a point is distance divided by range, the y is the alpha. With these points a
        // member at the edge of the range gets 0.5 and one at twice the range or further gets
        // 0.25.
        hud->alphaCurve = {{0, 0}, {1, 0.5f}, {2, 0.25f}};

        alice = &MakeLocalPlayer("Alice");
        bob = &GameObject::Create("Bob").AddComponent<Player>();
        Frame();  // both present on this server
    }
    // Starts from a fresh Party, so share flags set earlier are back at their defaults. The first
    // name is the master.
    void SetParty(std::vector<std::string> members) {
        Party party;
        party.members = std::move(members);
        alice->party = party;
    }
    UIPartyMemberSlot& Row(std::size_t i) { return *window->memberContent->Child(i).GetComponent<UIPartyMemberSlot>(); }
    // The HUD leaves the local player out, so this index can differ from the one used for Row:
    // with Alice and Bob in the party, Bob is row 1 there and row 0 here.
    UIPartyHUDMemberSlot& HudRow(std::size_t i) {
        return *hud->memberContent->Child(i).GetComponent<UIPartyHUDMemberSlot>();
    }
    // Gives the caption of the row's action button, or a dash when the button is hidden, so that a
    // whole party's actions can be written as one list.
    static std::string Action(const UIPartyMemberSlot& row) {
        if (!row.actionButton->Owner().ActiveSelf()) return "-";
        return UIUtils::FirstLabel(&row.actionButton->Owner())->text;
    }

    UIParty* window = nullptr;
    UIPartyHUD* hud = nullptr;
    Player* alice = nullptr;
    Player* bob = nullptr;
};

TEST_F(PartyPanelsTest, FadeCurveByDistanceRatio) {
    const std::vector<engine::Vector2> curve{{0, 0}, {1, 0.5f}, {2, 0.25f}};
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float distance, range, alpha;
    };
    // 15 over 10 is 1.5, halfway between the points at 1 and 2, which gives 0.375. Ratios past the
    // last point keep its 0.25. Infinity over infinity isn't a number in plain division, so that
    // row makes sure an absent member still gets the far value.
    const Case cases[] = {{0, 10, 0}, {10, 10, 0.5f}, {5, 0.5f, 0.5f}, {inf, 10, 0.25f}, {inf, inf, 0.25f},
                          {15, 10, 0.375f}, {50, 10, 0.25f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FadeCurve::Evaluate(curve, FadeCurve::Ratio(c.distance, c.range)), c.alpha)
            << c.distance << "/" << c.range;
    // Without any points there is nothing to fade by, so the result is fully opaque, even at an
    // infinite ratio.
    EXPECT_FLOAT_EQ(FadeCurve::Evaluate({}, inf), 1);
}

TEST_F(PartyPanelsTest, RowActionsByWhoLooks) {
    Frame();
    EXPECT_EQ(window->currentCapacityText->text, "0");
    EXPECT_EQ(window->maximumCapacityText->text, "8");
    EXPECT_FALSE(hud->panel->ActiveSelf());

    struct Case {
        std::vector<std::string> members;
        std::vector<std::string> actions;
        bool togglesInteractable;
    };
    // Alice looks in every case. As master she dismisses the party from her own row and may kick
    // the others. As a plain member she can only leave, from whichever row is hers, and the share
    // toggles are locked.
    const Case cases[] = {
        {{"Alice", "Bob", "Carol"}, {"Dismiss", "Kick", "Kick"}, true},
        {{"Bob", "Alice", "Carol"}, {"-", "Leave", "-"}, false},
        {{"Bob", "Carol", "Alice"}, {"-", "-", "Leave"}, false},
    };
    for (const Case& c : cases) {
        SetParty(c.members);
        Frame();
        ASSERT_EQ(window->memberContent->ChildCount(), c.members.size());
        EXPECT_EQ(window->currentCapacityText->text, std::to_string(c.members.size()));
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(Row(i).nameText->text, c.members[i]);
            EXPECT_EQ(Row(i).masterIndicatorImage->Owner().ActiveSelf(), i == 0) << i;
            EXPECT_EQ(Action(Row(i)), c.actions[i]) << c.members[0] << " row " << i;
        }
        EXPECT_EQ(window->experienceShareToggle->interactable, c.togglesInteractable);
        EXPECT_EQ(window->goldShareToggle->interactable, c.togglesInteractable);
    }

    // The last case left Alice as a plain member, so she is made master again before the kick and
    // dismiss buttons are clicked.
    SetParty({"Alice", "Bob", "Carol"});
    Frame();
    commands.clear();
    Click(Row(2).actionButton->Owner());
    Click(Row(0).actionButton->Owner());
    // Leaving is offered only to a member who isn't the master, so the order is changed and a
    // frame run before the third click.
    SetParty({"Bob", "Alice"});
    Frame();
    Click(Row(1).actionButton->Owner());
    // A kick names its member by position in the list, one byte, which is 2 for Carol. Dismissing
    // and leaving carry no arguments.
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdPartyKick", {0x02}},
                                                  {"CmdPartyDismiss", {}},
                                                  {"CmdPartyLeave", {}}}));
}

TEST_F(PartyPanelsTest, ReceivedShareFlagsSendNothingAndAClickSendsTheNewValue) {
    SetParty({"Alice", "Bob"});
    Frame();
    // Written straight into the party, as if the values had arrived from the server. The toggles
    // have to follow without reporting the change back as a command.
    alice->party.shareExperience = true;
    alice->party.shareGold = true;
    Frame();
    EXPECT_TRUE(window->experienceShareToggle->IsOn());
    EXPECT_TRUE(window->goldShareToggle->IsOn());
    EXPECT_TRUE(commands.empty());
    Click(window->goldShareToggle->Owner());
    Click(window->experienceShareToggle->Owner());
    // Both toggles were on, so each click asks for off, sent as a single zero byte. The commands
    // are in the order of the clicks.
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdPartySetGoldShare", {0x00}},
                                                  {"CmdPartySetExperienceShare", {0x00}}}));
}

TEST_F(PartyPanelsTest, HudListsTheOthersFadedByDistanceAndTargetsOnClick) {
    alice->Owner().SetPosition({0, 0, 0});
    // Alice stands at the origin, so distance and range are equal and the ratio is 1, which the
    // curve turns into 0.5.
    bob->Owner().SetPosition({bob->VisRange(), 0, 0});  // at the edge of its range
    bob->classIcon = "Archer";
    SetParty({"Bob", "Alice", "Dave"});  // Dave is on another server
    Frame();
    ASSERT_TRUE(hud->panel->ActiveSelf());
    // Three members but two rows, since Alice isn't listed to herself.
    ASSERT_EQ(hud->memberContent->ChildCount(), 2u);
    struct Case {
        std::size_t row;
        const char* name;
        bool master;
        float alpha;
        float iconAlpha;  // an icon without a sprite stays clear
    };
    // Bob has a class icon, so it fades along with his bars. Dave has no known position and gets
    // the far alpha of 0.25, while his icon, which has no sprite, stays at 0.
    for (const Case& c : {Case{0, "Bob", true, 0.5f, 0.5f}, Case{1, "Dave", false, 0.25f, 0}}) {
        auto& row = HudRow(c.row);
        EXPECT_EQ(row.nameText->text, c.name);
        EXPECT_EQ(row.masterIndicatorImage->Owner().ActiveSelf(), c.master) << c.name;
        EXPECT_FLOAT_EQ(row.icon->color.a, c.iconAlpha) << c.name;
        EXPECT_FLOAT_EQ(row.healthSlider->Owner().GetComponent<engine::Image>()->color.a, c.alpha) << c.name;
        EXPECT_FLOAT_EQ(row.manaSlider->fill->color.a, c.alpha) << c.name;
        EXPECT_FLOAT_EQ(row.healthDistanceImage->color.a, 0) << c.name;  // left to the scene
    }
    commands.clear();
    Click(HudRow(1).backgroundButton->Owner());  // absent: nothing to target
    Click(HudRow(0).backgroundButton->Owner());
    // Two rows were clicked and one command came out, so the click on the absent Dave sent
    // nothing.
    ASSERT_EQ(CommandNames(), std::vector<std::string>{"CmdSetTarget"});
}

TEST_F(PartyPanelsTest, ClassIconsComeFromTheIconAtlas) {
    for (const char* icon : {"Warrior", "Archer", "Magician"}) {
        const engine::SpriteRef sprite = UIUtils::ClassIcon(icon);
        ASSERT_NE(sprite, nullptr) << icon;
        EXPECT_EQ(sprite->name, icon);
        EXPECT_TRUE(sprite->imageFile.ends_with("sprites/icons.png")) << sprite->imageFile;
    }
    // No class and an unknown class both give null, so callers have to be ready for a missing
    // sprite.
    EXPECT_EQ(UIUtils::ClassIcon(""), nullptr);
    EXPECT_EQ(UIUtils::ClassIcon("Nobody"), nullptr);

    alice->classIcon = "Magician";
    bob->classIcon = "Archer";
    SetParty({"Alice", "Bob"});
    Frame();
    ASSERT_EQ(window->memberContent->ChildCount(), 2u);
    for (const auto& [row, icon] : {std::pair{0, "Magician"}, {1, "Archer"}}) {
        const engine::Image* image = Row(row).icon;
        ASSERT_NE(image->sprite, nullptr) << icon;
        EXPECT_EQ(image->sprite->name, icon);
        // Unlike the HUD, the party window shows its icons fully opaque.
        EXPECT_FLOAT_EQ(image->color.a, 1) << icon;
    }
    ASSERT_EQ(hud->memberContent->ChildCount(), 1u);
    ASSERT_NE(HudRow(0).icon->sprite, nullptr);
    EXPECT_EQ(HudRow(0).icon->sprite->name, "Archer");
}

TEST_F(PartyPanelsTest, InvitePopupShowsTheInviter) {
    auto& holder = GameObject::Create("Invite", &canvas->Owner());
    auto& invite = holder.AddComponent<UIPartyInvite>();
    invite.panel = &Widget("InvitePanel", {300, 300}, {300, 120}, &holder);
    invite.nameText = &LabelOn("Inviter", *invite.panel);
    invite.acceptButton = &ButtonAt("InviteAccept", {300, 380}, invite.panel);
    invite.declineButton = &ButtonAt("InviteDecline", {400, 380}, invite.panel);
    Frame();
    EXPECT_FALSE(invite.panel->ActiveSelf());
    // The inviter's name on the local player is what opens the popup; until now it was unset and
    // the panel stayed hidden.
    alice->setPartyInviteFrom("Bob");
    Frame();
    ASSERT_TRUE(invite.panel->ActiveSelf());
    EXPECT_EQ(invite.nameText->text, "Bob");
    Click(invite.acceptButton->Owner());
    // Nothing in the test clears the invitation after it was accepted, so the popup can be used
    // for the decline button as well.
    Click(invite.declineButton->Owner());
    EXPECT_EQ(CommandNames(), (std::vector<std::string>{"CmdPartyInviteAccept", "CmdPartyInviteDecline"}));
}

}  // namespace
}  // namespace uitest
