// The quest log, the HUD's progress line and the NPC's quest section through the widget
// tree, with the sample kill quest and gather quest.
#include <gtest/gtest.h>

#include "engine/widgets/LayoutGroup.hpp"
#include "player/shop/PlayerQuestJudge.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIUtils.hpp"
#include "ui/npc/UIQuests.hpp"
#include "world/creatures/Npc.hpp"
#include "world/quests/ScriptableQuest.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

// Builds small quest panels by hand on the test canvas and feeds them quests and items. A test
// edits the player's quests or inventory, runs a Frame() so the panels update, and compares rows,
// texts and buttons. Accepting a quest only records a command, so the tests put the taken or
// completed quest into the player's list themselves. The goals of these two, 5 kills and 3
// jellies, give the progress texts "2/5" and "2/3".
constexpr const char* kHunt = "슬라임 사냥";
constexpr const char* kJelly = "슬라임 젤리 모으기";

class QuestPanelsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        NpcQuestJudge::Install(&judge);
        me = &MakeLocalPlayer("Alice");
        judge.SetLocalPlayer(me);
    }
    void TearDown() override {
        // The judge is a member of the fixture, so the global pointer to it is cleared before it
        // is destroyed.
        NpcQuestJudge::Install(nullptr);
        UiTest::TearDown();
    }
    // A missing name fails the test and gives back an empty quest, so the null entry is not
    // dereferenced.
    static Quest Of(const char* name) {
        const ScriptableQuest* data = ScriptableQuest::dict().Find(name);
        EXPECT_NE(data, nullptr) << name;
        return data ? Quest(*data) : Quest();
    }
    // The component sits on a holder and not on the panel it controls, so it keeps updating while
    // that panel is hidden; this is how a hot key can open it.
    template <class P>
    P& PanelOf(const std::string& name, const std::string& slotTemplate) {
        auto& holder = GameObject::Create(name, &canvas->Owner());
        auto& panel = holder.AddComponent<P>();
        panel.panel = &Widget(name + "Panel", {0, 0}, {400, 600}, &holder);
        panel.content = &Widget(name + "Content", {0, 0}, {400, 600}, panel.panel);
        panel.content->template AddComponent<engine::LayoutGroup>();
        panel.slotTemplate = slotTemplate;
        return panel;
    }

    PlayerQuestJudge judge;
    Player* me = nullptr;
};

TEST_F(QuestPanelsTest, NpcRowsByQuestStateAndRoomForTheReward) {
    auto& npcQuests = PanelOf<UINpcQuests>("NpcQuests", "UINpcQuestSlot");
    auto& npcObject = GameObject::Create("Elder");
    npcObject.SetPosition({0.5f, 0, 0});
    auto& npc = npcObject.AddComponent<Npc>();
    // The order counts: commands name a quest by its index in this list, so the hunt is 0 and the
    // jelly quest is 1.
    npc.quests = {kHunt, kJelly};
    me->setTarget(&npc);
    me->InventoryAdd(ItemSlot());
    me->InventoryAdd(ItemSlot());
    Frame();

    // Not taken: only the first quest is open to a level 1 player.
    ASSERT_EQ(npcQuests.content->ChildCount(), 1u);
    auto row = [&](std::size_t i) -> UINpcQuestSlot& {
        return *npcQuests.content->Child(i).GetComponent<UINpcQuestSlot>();
    };
    EXPECT_EQ(UIUtils::FirstLabel(&row(0).actionButton->Owner())->text, "접수");
    EXPECT_TRUE(row(0).actionButton->interactable);
    Click(row(0).actionButton->Owner());
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdAcceptQuest", {0x00}}}));

    // The click only recorded a command, so the taken quest is added by hand. Once it runs it is
    // listed as well, as row 1 after the hunt.
    me->QuestsAdd(Of(kJelly));
    struct Case {
        bool fulfilled, fits;
        bool enabled, warning;
    };
    // The button needs both the jellies and a free slot, while the warning depends on the room
    // alone.
    const Case cases[] = {{false, true, false, false}, {true, true, true, false}, {true, false, false, true},
                          {false, false, false, true}};
    const std::string warning = "\n<color=red>Not enough inventory space!</color>";
    for (const Case& c : cases) {
        // A successful completion closes the panel, so each round opens it again.
        npcQuests.panel->SetActive(true);
        me->InventorySet(0, SampleItem("슬라임 젤리", c.fulfilled ? 3 : 1));
        // One stone takes the last free slot. The slot that holds the jellies does not count as
        // room, even when all 3 are there.
        me->InventorySet(1, c.fits ? ItemSlot() : SampleItem("강화석", 1));
        Frame();
        const auto at = testing::Message() << c.fulfilled << c.fits;
        ASSERT_EQ(npcQuests.content->ChildCount(), 2u) << at;
        auto& jelly = row(1);
        EXPECT_EQ(UIUtils::FirstLabel(&jelly.actionButton->Owner())->text, "완료") << at;
        EXPECT_EQ(jelly.actionButton->interactable, c.enabled) << at;
        const std::string& text = jelly.descriptionText->text;
        EXPECT_EQ(text.size() >= warning.size() && text.ends_with(warning), c.warning) << at;
        EXPECT_EQ(text.starts_with(me->quests()[0].ToolTip(c.fulfilled ? 3 : 1)), true) << at;
        if (c.enabled) {
            commands.clear();
            Click(jelly.actionButton->Owner());
            // The byte is the index in the NPC's list; in the player's own list the same quest is
            // number 0.
            EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdCompleteQuest", {0x01}}}));
            EXPECT_FALSE(npcQuests.panel->ActiveSelf());
        }
    }

    npcObject.SetPosition({50, 0, 0});
    Frame();
    EXPECT_FALSE(npcQuests.panel->ActiveSelf());
}

TEST_F(QuestPanelsTest, LogAndStatusLineFollowTheRunningQuests) {
    auto& log = PanelOf<UIQuests>("Quests", "UIQuestSlot");
    log.panel->SetActive(false);
    auto& statusHolder = GameObject::Create("QuestStatus", &canvas->Owner());
    auto& status = statusHolder.AddComponent<UIQuestStatus>();
    status.panel = &Widget("StatusPanel", {0, 650}, {400, 30}, &statusHolder);
    status.questStatus = &LabelOn("StatusText", *status.panel);
    // A marker text, which shows below that the line is left untouched while no quest runs.
    status.questStatus->text = "before";

    Frame();
    EXPECT_TRUE(status.panel->ActiveSelf());
    EXPECT_EQ(status.questStatus->text, "before");  // no quest runs: the old text stays
    Key(engine::Key::Q);
    ASSERT_TRUE(log.panel->ActiveSelf());

    Quest hunt = Of(kHunt);
    hunt.killed = 2;
    me->QuestsAdd(hunt);
    Frame();
    EXPECT_EQ(status.questStatus->text, std::string(kHunt) + ": 2/5");
    me->QuestsAdd(Of(kJelly));
    // The progress of the gather quest is counted from the inventory: 2 jellies make 2/3 without a
    // change to the quest.
    me->InventoryAdd(SampleItem("슬라임 젤리", 2));
    Frame();
    EXPECT_EQ(status.questStatus->text, std::string(kJelly) + ": 2/3");  // the last running one
    ASSERT_EQ(log.content->ChildCount(), 2u);
    EXPECT_EQ(log.content->Child(1).GetComponent<UIQuestSlot>()->descriptionText->text, me->quests()[1].ToolTip(2));

    // A copy is changed and stored back with QuestsSet. The completed quest then leaves the log,
    // and the status line falls back to the hunt.
    Quest done = me->quests()[1];
    done.completed = true;
    me->QuestsSet(1, done);
    Frame();
    EXPECT_EQ(log.content->ChildCount(), 1u);
    EXPECT_EQ(status.questStatus->text, std::string(kHunt) + ": 2/5");

    // Without a local player the whole status panel hides, whereas without a quest it stayed open.
    SetLocal(nullptr);
    Frame();
    EXPECT_FALSE(status.panel->ActiveSelf());
}

}  // namespace
}  // namespace uitest
