// The client-side bodies of the item calls on an observing client's copy: the potion
// sound of a used item, the enhancement and evolution result popups with their sounds,
// and the NPC quest marks that the player's quest queries answer.
#include <gtest/gtest.h>

#include <string>

#include "player/shop/PlayerQuestJudge.hpp"
#include "tests/player/ItemTestSupport.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo::test {
namespace {

// Two recorders stand in for the sound player and the popup window, so each client-side call
// leaves an entry in a list that a test can compare. The fixture hooks them in for every test.
// ClientSide makes the code run as one observer's client, and ServerSide switches back before the
// results are compared. The NPC test reads one mark repeatedly while it changes the local player
// and the player's quests.
class RecordingSounds final : public SoundEffects {
public:
    std::vector<std::string> played;
    void PlayEffect(std::string_view name) override { played.emplace_back(name); }
    void PlayVillage() override {}
    void PlayBattle1() override {}
};

class RecordingUi final : public IPlayerUi {
public:
    std::vector<std::string> popups;
    void ShowPopup(const std::string& text) override { popups.push_back(text); }
    bool AnyInputActive() const override { return false; }
};

class PlayerItemClientTest : public PlayerWithItems {
protected:
    // The recorders go in after the base setup, so nothing the base installs can replace them.
    void SetUp() override {
        PlayerWithItems::SetUp();
        SoundEffects::Install(&sounds);
        PlayerServices::Current().ui = &ui;
    }
    void TearDown() override {
        SoundEffects::Install(nullptr);
        NpcQuestJudge::Install(nullptr);
        PlayerWithItems::TearDown();
    }
    RecordingSounds sounds;
    RecordingUi ui;
};

TEST_F(PlayerItemClientTest, ResultCallsShowTheirTextAndPlayTheirSound) {
    const std::size_t p = AddPlayer("Alice");
    const std::size_t bob = AddPlayer("Bob");
    Player* observed = CopyOf(bob, p);
    ASSERT_NE(observed, nullptr);
    // The bodies are called directly on Bob's copy of Alice, as if his client had just received
    // them.
    ClientSide(C(bob));
    observed->RpcUsedItem(SampleItem("체력 물약").item);
    observed->RpcUsedItem(SampleItem("전사의 장검").item);  // usable, but no potion
    observed->RpcUsedItem(SampleItem("철광석").item);       // not usable
    // The result calls are made on Alice's own copy, on her own client.
    Player* own = CopyOf(p, p);
    ClientSide(C(p));
    own->TargetKangwhaResult(nullptr, true);
    own->TargetKangwhaResult(nullptr, false);
    own->TargetJinwhaResult(nullptr, true);
    own->TargetJinwhaResult(nullptr, false);
    ServerSide();
    // Seven calls give five sounds: the sword and the ore add nothing.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"potion", "Event 13", "Event 11", "Event 13", "Event 11"}));
    auto& words = csLanguageTrans::Shared();
    EXPECT_EQ(ui.popups,
              (std::vector<std::string>{words.GetTransLang("KANGWHA_SUCCESS"), words.GetTransLang("KANGWHA_FAIL"),
                                        words.GetTransLang("JINWHA_SUCCESS"), words.GetTransLang("JINWHA_FAIL")}));
    // If a key had no text, both lists could hold the same empty string and still match.
    for (const auto& text : ui.popups) EXPECT_FALSE(text.empty());
}

TEST_F(PlayerItemClientTest, NpcMarksFollowTheLocalPlayersQuests) {
    PlayerQuestJudge judge;
    NpcQuestJudge::Install(&judge);
    const std::size_t p = Equipped("Alice", {});
    engine::GameObject& object = engine::GameObject::Create("Quest giver");
    Npc& npc = object.AddComponent<Npc>();
    npc.quests = {"슬라임 사냥", "슬라임 젤리 모으기"};
    EXPECT_EQ(npc.QuestMark(), "") << "no local player yet";

    judge.SetLocalPlayer(&P(p));
    EXPECT_EQ(npc.QuestMark(), "?");
    EXPECT_EQ(npc.QuestsVisibleFor(P(p)), (std::vector<std::string>{"슬라임 사냥"})) << "the second needs level 2";
    const ScriptableQuest* hunt = ScriptableQuest::dict().Find("슬라임 사냥");
    ASSERT_NE(hunt, nullptr);
    // The second quest is still out of reach, so this entry alone turns the mark from "?" to "!".
    P(p).QuestsAdd(Quest(Quest(*hunt).hash, 5, false));
    EXPECT_EQ(npc.QuestMark(), "!");
    EXPECT_FALSE(judge.CanStartQuest(npc, "슬라임 사냥")) << "an NPC is no player";
}

}  // namespace
}  // namespace zarvo::test
