// The guild window, the guild invitation and the NPC's guild section through the widget
// tree: what each rank may do to each row, the notice editing, creation and termination.
#include <gtest/gtest.h>

#include "engine/widgets/LayoutGroup.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/social/UIGuild.hpp"
#include "world/creatures/Npc.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using R = GuildRank;

// Holds a hand-built guild window and a local player, Alice, who has no guild at first. Tests
// write the guild state straight into her, run a frame so that the window takes it over, and then
// check the widgets or the recorded commands.
class GuildPanelsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& holder = GameObject::Create("Guild", &canvas->Owner());
        window = &holder.AddComponent<UIGuild>();
        window->panel = &Widget("GuildPanel", {0, 0}, {460, 480}, &holder);
        window->nameText = &LabelOn("Name", *window->panel);
        window->masterText = &LabelOn("Master", *window->panel);
        window->currentCapacityText = &LabelOn("Current", *window->panel);
        window->maximumCapacityText = &LabelOn("Maximum", *window->panel);
        window->noticeInput = &InputAt("Notice", {0, 40});
        // The notice starts locked. The edit button unlocks it and the set button locks it again,
        // which the notice test follows through each round.
        window->noticeInput->interactable = false;
        window->noticeEditButton = &ButtonAt("Edit", {210, 40}, window->panel);
        window->noticeSetButton = &ButtonAt("Set", {300, 40}, window->panel);
        window->leaveButton = &ButtonAt("Leave", {0, 440}, window->panel);
        window->slotTemplate = "UIGuildMemberSlot";
        window->memberContent = &Widget("Members", {0, 100}, {460, 300}, window->panel);
        window->memberContent->AddComponent<engine::LayoutGroup>();
        // Starts closed, so a test has to open it by the hot key or by activating the panel before
        // it relies on the rows.
        window->panel->SetActive(false);
        alice = &MakeLocalPlayer("Alice");
        Frame();
    }
    // Replaces the whole member list and the notice of the local player. Leaving the notice out
    // clears it. The window shows the change only after the next frame.
    void SetGuild(std::vector<GuildMember> members, std::string notice = "") {
        alice->setGuildName("Owls");
        alice->guild.members = std::move(members);
        alice->guild.notice = std::move(notice);
    }
    // Rows follow the order of the member list. Run a frame after SetGuild before asking for one,
    // since the index isn't checked here.
    UIGuildMemberSlot& Row(std::size_t i) { return *window->memberContent->Child(i).GetComponent<UIGuildMemberSlot>(); }

    UIGuild* window = nullptr;
    Player* alice = nullptr;
};

TEST_F(GuildPanelsTest, WhatEachRankMayDoToEachRow) {
    Key(engine::Key::G);  // the default hot key opens the window
    ASSERT_TRUE(window->panel->ActiveSelf());
    // The viewer is Alice's rank and row is the rank of the member looked at; self means that she
    // looks at her own row. The leave and edit flags belong to the window and depend on the viewer
    // alone.
    struct Case {
        R viewer, row;
        bool self;
        bool promote, demote, kick, leave, edit;
    };
    // A vice may kick plain members but not another vice or the master. Only the master promotes a
    // member or demotes a vice. The master can't leave, and the notice is open to vice and master.
    const Case cases[] = {
        {R::Member, R::Member, false, false, false, false, true, false},
        {R::Member, R::Member, true, false, false, false, true, false},
        {R::Vice, R::Member, false, false, false, true, true, true},
        {R::Vice, R::Vice, false, false, false, false, true, true},
        {R::Vice, R::Master, false, false, false, false, true, true},
        {R::Master, R::Member, false, true, false, true, false, true},
        {R::Master, R::Vice, false, false, true, true, false, true},
        {R::Master, R::Master, true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Alice is always at index 0, and Bob at index 1 when another member's row is tested,
        // which is what the row lookup below counts on.
        std::vector<GuildMember> members{{"Alice", 7, true, c.viewer}};
        if (!c.self) members.push_back({"Bob", 9, false, c.row});
        // Adds a master when neither of the two has that rank, so the guild is a complete one. For
        // a vice looking at a member the list is Alice, Bob and Max.
        if (c.viewer != R::Master && c.row != R::Master) members.push_back({"Max", 20, true, R::Master});
        SetGuild(members);
        Frame();
        const auto at = testing::Message() << int(c.viewer) << " on " << int(c.row) << (c.self ? " self" : "");
        auto& row = Row(c.self ? 0 : 1);
        EXPECT_EQ(row.promoteButton->interactable, c.promote) << at;
        EXPECT_EQ(row.demoteButton->interactable, c.demote) << at;
        EXPECT_EQ(row.kickButton->interactable, c.kick) << at;
        EXPECT_EQ(window->leaveButton->interactable, c.leave) << at;
        EXPECT_EQ(window->noticeEditButton->interactable, c.edit) << at;
        EXPECT_EQ(row.rankText->text, UIGuild::RankName(c.self ? c.viewer : c.row)) << at;
    }
    EXPECT_EQ(window->maximumCapacityText->text, "50");
    EXPECT_EQ(window->nameText->text, "Owls");

    // One member of each rank, with Bob offline, so the rank texts and both status colours can be
    // told apart: cyan for online, grey for offline.
    SetGuild({{"Alice", 7, true, R::Master}, {"Bob", 9, false, R::Member}, {"Carol", 3, true, R::Vice}});
    Frame();
    EXPECT_EQ(window->masterText->text, "Alice");
    EXPECT_EQ(window->currentCapacityText->text, "3");
    EXPECT_EQ(Row(0).onlineStatusImage->color, (engine::Color{0, 1, 1, 1}));
    EXPECT_EQ(Row(1).onlineStatusImage->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ((std::vector<std::string>{Row(0).rankText->text, Row(1).rankText->text, Row(2).rankText->text}),
              (std::vector<std::string>{"Master", "Member", "Vice"}));
    commands.clear();
    // The test doesn't carry the commands out itself, so Bob is still a plain member when he is
    // kicked after his promotion was requested.
    Click(Row(1).promoteButton->Owner());
    Click(Row(2).demoteButton->Owner());
    Click(Row(1).kickButton->Owner());
    // A string is sent as a two-byte length, low byte first, followed by its characters. For Bob
    // that is 3, so 0x03 0x00 and then the three letters.
    const std::vector<std::uint8_t> bob{0x03, 0x00, 'B', 'o', 'b'};
    const std::vector<std::uint8_t> carol{0x05, 0x00, 'C', 'a', 'r', 'o', 'l'};
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdGuildPromote", bob}, {"CmdGuildDemote", carol},
                                                  {"CmdGuildKick", bob}}));

    // Alice was shown as master before. The text has to be emptied, not left at the last known
    // name.
    SetGuild({{"Bob", 9, true, R::Member}});
    Frame();
    EXPECT_EQ(window->masterText->text, "");  // no member is master
}

TEST_F(GuildPanelsTest, NoticeIsSetOnceNonBlankAndChangedThenWaits) {
    SetGuild({{"Alice", 7, true, R::Vice}, {"Max", 20, true, R::Master}}, "old");
    window->panel->SetActive(true);
    Frame();
    EXPECT_EQ(window->noticeInput->Text(), "old");
    EXPECT_FALSE(window->noticeSetButton->interactable);  // not editable yet
    ASSERT_TRUE(window->noticeEditButton->interactable);
    struct Case {
        const char* typed;
        bool sent;
    };
    // Only spaces and the unchanged text are both dropped without a command. Every round starts
    // with the edit button, because the set button has locked the field in the round before.
    for (const Case& c : {Case{"   ", false}, Case{"old", false}, Case{"hello", true}}) {
        commands.clear();
        Click(window->noticeEditButton->Owner());
        Frame();
        ASSERT_TRUE(window->noticeInput->interactable) << c.typed;
        window->noticeInput->SetText(c.typed);
        // Lets the window see the typed text before the set button is clicked.
        Frame();
        Click(window->noticeSetButton->Owner());
        // Editing ends with the click in all three cases, whether or not a command was sent.
        EXPECT_FALSE(window->noticeInput->interactable) << c.typed;
        EXPECT_EQ(commands.size(), c.sent ? 1u : 0u) << c.typed;
        Frame();
    }
    // The list is cleared at the start of each round, so only the command of the last one is left
    // here.
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdSetGuildNotice", {0x05, 0x00, 'h', 'e', 'l', 'l', 'o'}}}));

    // The server starts the wait; the set button stays off until it is over.
    alice->setNextRiskyActionTime(static_cast<float>(Entity::NetworkNow() + Guild::NoticeWaitSeconds));
    // Editing may still be started during the wait; only setting the notice is held back.
    Click(window->noticeEditButton->Owner());
    Frame();
    EXPECT_FALSE(window->noticeSetButton->interactable);
    // Twenty steps of 0.25 s pass 5 seconds. If NoticeWaitSeconds is raised beyond that, this
    // count has to grow with it.
    Frames(20, 0.25);
    EXPECT_TRUE(window->noticeSetButton->interactable);
    EXPECT_EQ(window->noticeInput->characterLimit, Guild::NoticeMaxLength);
}

TEST_F(GuildPanelsTest, NpcSectionCreatesAndTerminates) {
    auto& holder = GameObject::Create("NpcGuild", &canvas->Owner());
    auto& manage = holder.AddComponent<UINpcGuildManagement>();
    manage.panel = &Widget("NpcGuildPanel", {0, 500}, {400, 130}, &holder);
    manage.createPriceText = &LabelOn("Price", *manage.panel);
    manage.createNameInput = &InputAt("GuildNameInput", {0, 540});
    manage.createButton = &ButtonAt("Create", {0, 80}, manage.panel);
    manage.terminateButton = &ButtonAt("Terminate", {100, 80}, manage.panel);
    auto& npcObject = GameObject::Create("Keeper");
    // Half a unit from the default position keeps the keeper within reach; the end of the test
    // moves it 50 units away to close the panel.
    npcObject.SetPosition({0.5f, 0, 0});
    auto& npc = npcObject.AddComponent<Npc>();
    alice->setTarget(&npc);
    // Exactly the price of a guild. One coin less, further down, locks the name field.
    alice->setGold(100);
    Frame();
    EXPECT_EQ(manage.createPriceText->text, "100");
    EXPECT_TRUE(manage.createNameInput->interactable);
    struct Case {
        const char* name;
        bool create;
    };
    // Two characters are too few and three are enough. A space or an exclamation mark is refused
    // whatever the length.
    for (const Case& c : {Case{"ab", false}, Case{"a b", false}, Case{"abc", true}, Case{"Owls!", false}}) {
        manage.createNameInput->SetText(c.name);
        Frame();
        EXPECT_EQ(manage.createButton->interactable, c.create) << c.name;
    }
    // The loop ended on a refused name, so a valid one is entered and a frame run to enable the
    // create button.
    manage.createNameInput->SetText("Owls");
    Frame();
    Click(manage.createButton->Owner());
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdCreateGuild", {0x04, 0x00, 'O', 'w', 'l', 's'}}}));
    EXPECT_FALSE(manage.terminateButton->interactable);

    alice->setGold(99);
    Frame();
    EXPECT_FALSE(manage.createNameInput->interactable);
    SetGuild({{"Alice", 7, true, R::Master}});
    // More than the price, so the name field can only be locked because Alice already has a guild.
    alice->setGold(500);
    Frame();
    EXPECT_FALSE(manage.createNameInput->interactable);  // in a guild
    EXPECT_TRUE(manage.terminateButton->interactable);   // the master alone

    npcObject.SetPosition({50, 0, 0});
    Frame();
    EXPECT_FALSE(manage.panel->ActiveSelf());
}

}  // namespace
}  // namespace uitest
