// The skill window and the skillbar of the HUD content through their widget trees: the
// buttons' texts and states, the cooldown, the entries' keys, items and the emptying of
// an entry whose item is gone.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/SceneReader.hpp"
#include "engine/prefs/Prefs.hpp"
#include "player/PlayerServices.hpp"
#include "tests/player/RecordingCommands.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/items/UISkills.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/creatures/Monster.hpp"
#include "world/skills/BuffSkill.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using Bytes = std::vector<std::uint8_t>;

// Fixture with a HUD, a healthy local player and a skillbar that saves to a preferences folder of
// its own. Tests add skills or items to the player, name them in the skillbar entries and let a
// frame carry the data to the widgets.
class SkillsPanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        hud = engine::SceneReader::Instantiate("InGameHUD", {}, error);
        ASSERT_NE(hud, nullptr) << error;
        player = &MakeLocalPlayer();
        player->setHealth(player->healthMax());
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("skillbar-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        prefs = std::make_unique<engine::Prefs>(folder.string());
        // Redirected before a test runs its first frame, so saving an entry writes to the
        // temporary folder.
        hud->GetComponentInChildren<UISkillbar>(true)->prefs = prefs.get();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        UiTest::TearDown();
    }
    GameObject& Named(std::string_view name) {
        GameObject* found = Extensions::FindRecursively(*hud, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Builds a skill from the loaded definition with the given name. Level 0 stands for a skill
    // that is not learned yet.
    static Skill Learned(std::string_view name, std::int32_t level) {
        const ScriptableSkill* data = ScriptableSkill::dict().Find(name);
        EXPECT_NE(data, nullptr) << name;
        Skill skill(*data, 0);
        skill.level = level;
        return skill;
    }
    UISkillSlot& SkillSlot(std::size_t i) { return *Named("SkillsContent").Child(i).GetComponent<UISkillSlot>(); }
    UISkillbarSlot& BarSlot(std::size_t i) { return *Named("SkillbarPanel").Child(i).GetComponent<UISkillbarSlot>(); }
    static std::string Caption(engine::Button* b) { return UIUtils::FirstLabel(&b->Owner())->text; }

    GameObject* hud = nullptr;
    Player* player = nullptr;
    std::filesystem::path folder;
    std::unique_ptr<engine::Prefs> prefs;
};

TEST_F(SkillsPanelTest, CooldownAndKeyTexts) {
    // Halves round up: 2.5 gives "3", where rounding to the nearest even number would give "2".
    // Below a half the text is already "0" although time remains.
    const std::pair<float, std::string> cooldowns[] = {{2.6f, "3"}, {2.5f, "3"}, {0.4f, "0"}, {0, "0"}};
    for (const auto& [remaining, text] : cooldowns) EXPECT_EQ(UISkills::CooldownText(remaining), text) << remaining;
    EXPECT_EQ(UISkillbar::KeyText(engine::Key::Num0), "0");
    EXPECT_EQ(UISkillbar::KeyText(static_cast<engine::Key>('7')), "7");
}

TEST_F(SkillsPanelTest, RegisterAndUpgradeButtonsFollowLevelAndSkillbar) {
    player->SkillsAdd(Learned("Normal 베기", 1));
    player->SkillsAdd(Learned("WhirlWind 회오리베기", 0));
    player->SkillsAdd(Learned("전투의 함성", 1));
    // The same skill at its maximum level serves as a fourth row, to be compared with the level 1
    // copy above.
    player->SkillsAdd(Learned("전투의 함성", 3));
    // The basic attack is on the skillbar, yet its button below shows only a dot and stays
    // disabled; it does not offer to take the skill off.
    player->skillbar[4].reference = "Normal 베기";
    Key(engine::Key::R);
    Frame();
    struct Case {
        std::size_t slot;
        std::string registerText;
        bool registerEnabled;
        bool upgradeShown;
        std::string upgradeText;
    };
    // The rows are a basic attack, an unlearned skill and a learned one that can still grow. Only
    // the last can be registered, and the upgrade caption tells learning from improving.
    const Case cases[] = {{0, ".", false, false, ""},
                          {1, "사용등록", false, true, "수련"},
                          {2, "사용등록", true, true, "업그레이드"}};
    for (const Case& c : cases) {
        UISkillSlot& s = SkillSlot(c.slot);
        EXPECT_EQ(Caption(s.registerButton), c.registerText) << c.slot;
        EXPECT_EQ(s.registerButton->interactable, c.registerEnabled) << c.slot;
        EXPECT_EQ(s.upgradeButton->Owner().ActiveSelf(), c.upgradeShown) << c.slot;
        // The caption is compared only where the button is visible; a hidden button's text does
        // not matter.
        if (c.upgradeShown) EXPECT_EQ(Caption(s.upgradeButton), c.upgradeText) << c.slot;
        // Only the unlearned skill in row 1 refuses dragging, so it cannot reach the skillbar that
        // way either.
        EXPECT_EQ(s.dragAndDropable->dragable, c.slot != 1) << c.slot;
    }
    EXPECT_FALSE(SkillSlot(3).upgradeButton->Owner().ActiveSelf()) << "at the maximum level";
    // Registering writes the name into the first free entry; the button then takes it off.
    Click(SkillSlot(2).registerButton->Owner());
    Frame();
    // Entry 0 is free while entry 4 is taken, so the search must start at the front and leave the
    // basic attack in place.
    EXPECT_EQ(player->skillbar[0].reference, "전투의 함성");
    EXPECT_EQ(Caption(SkillSlot(2).registerButton), "등록해제");
    Click(SkillSlot(2).registerButton->Owner());
    Frame();
    EXPECT_EQ(player->skillbar[0].reference, "");
    // With every entry taken nothing changes.
    for (auto& entry : player->skillbar) entry.reference = "WhirlWind 회오리베기";
    // The skill is in no entry and none is free, so the click must not overwrite what is there.
    Click(SkillSlot(2).registerButton->Owner());
    Frame();
    for (const auto& entry : player->skillbar) EXPECT_EQ(entry.reference, "WhirlWind 회오리베기");
}

TEST_F(SkillsPanelTest, CooldownShowsOnTheSlot) {
    player->SkillsAdd(Learned("Normal 베기", 1));
    player->SkillsAdd(Learned("WhirlWind 회오리베기", 1));
    player->skillbar[0].reference = "WhirlWind 회오리베기";
    Key(engine::Key::R);
    Frame();
    // 2.6 s left at the next frame (each frame is a quarter second).
    Skill whirl = player->skills()[1];
    // The coming frame uses up 0.25 s of the 2.85, which leaves the 2.6 s. The skill is a copy, so
    // the change takes effect only through SkillsSet.
    whirl.cooldownEnd = static_cast<float>(Entity::NetworkNow() + 2.85);
    player->SkillsSet(1, whirl);
    Frame();
    UISkillSlot& s = SkillSlot(1);
    EXPECT_TRUE(s.cooldownOverlay->ActiveSelf());
    EXPECT_EQ(s.cooldownText->text, "3");
    // The circle shows the remaining share, 2.6 / 8 = 0.325; the tolerance absorbs small
    // differences in the clock.
    EXPECT_NEAR(s.cooldownCircle->fillAmount, 2.6f / 8, 0.05f);
    // The skillbar entry names the same skill, so it must show the cooldown too, while the other
    // skill's slot stays clear.
    EXPECT_TRUE(BarSlot(0).cooldownOverlay->ActiveSelf());
    EXPECT_FALSE(SkillSlot(0).cooldownOverlay->ActiveSelf());
}

TEST_F(SkillsPanelTest, SkillbarItemsShowTheirStackAndUseOnTheirKey) {
    // The ore comes first, so the potion is at index 1 and the entries' order is the reverse of
    // the inventory's.
    player->InventoryAdd(SampleItem("철광석", 1));
    player->InventoryAdd(SampleItem("체력 물약", 2));
    player->skillbar[0].reference = "체력 물약";
    player->skillbar[1].reference = "철광석";
    Frame();
    ASSERT_TRUE(Named("SkillbarPanel").ActiveSelf());
    EXPECT_EQ(BarSlot(0).hotkeyText->text, "1");
    // Hotkeys run from 1 to 9 and then 0, so the tenth entry shows "0" and not "10".
    EXPECT_EQ(BarSlot(9).hotkeyText->text, "0");
    EXPECT_TRUE(BarSlot(0).amountOverlay->ActiveSelf());
    EXPECT_EQ(BarSlot(0).amountText->text, "2");
    EXPECT_FALSE(BarSlot(1).amountOverlay->ActiveSelf());
    EXPECT_FALSE(BarSlot(2).dragAndDropable->dragable);
    // One entry is used by key and the other by click. Both must turn the item's name into its
    // inventory index: 1 for the potion, 0 for the ore.
    Key(player->skillbar[0].hotKey);
    Click(BarSlot(1).button->Owner());
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdUseInventoryItem", Bytes{0x01}},
                                                  {"CmdUseInventoryItem", Bytes{0x00}}}));
    SetLocal(nullptr);
    Frame();
    EXPECT_FALSE(Named("SkillbarPanel").ActiveSelf()) << "no player, no skillbar";
}

// "공속" in the skill's name and in a running buff's name: the skill waits for the buff.
TEST_F(SkillsPanelTest, AnAttackSpeedSkillWaitsWhileAnAttackSpeedBuffRuns) {
    constexpr const char* kHaste = "공속 강화";
    player->SkillsAdd(Learned("Normal 사격", 1));
    player->SkillsAdd(Learned(kHaste, 1));
    // The buffs below are built from these definitions. The cast gives null for a missing name or
    // another kind of skill, so both are asserted before use.
    const auto* haste = dynamic_cast<const BuffSkill*>(ScriptableSkill::dict().Find(kHaste));
    const auto* shield = dynamic_cast<const BuffSkill*>(ScriptableSkill::dict().Find("수호의 방패"));
    ASSERT_TRUE(haste && shield);
    const double now = Entity::NetworkNow();
    struct Case {
        const char* what;
        std::vector<Buff> buffs;
        // An index into the player's skills. The value 7 is past the end of the two skills and
        // must give false, not a read out of range.
        std::int32_t skill;
        bool waits;
    };
    const Case cases[] = {
        {"no buff", {}, 1, false},
        {"its buff runs", {Buff(*haste, 1, now)}, 1, true},
        {"its buff ran out", {Buff(*haste, 1, now - 1000)}, 1, false},
        {"another buff runs", {Buff(*shield, 1, now)}, 1, false},
        {"another skill", {Buff(*haste, 1, now)}, 0, false},
        {"no such skill", {Buff(*haste, 1, now)}, 7, false},
    };
    for (const Case& c : cases) {
        player->BuffsClear();
        for (const Buff& b : c.buffs) player->BuffsAdd(b);
        EXPECT_EQ(UISkillbar::AlreadyUsingAttackSpeedSkill(*player, c.skill), c.waits) << c.what;
    }

    // On the skillbar: its key casts only once the buff is gone.
    test::RecordingCommands recorded;
    // The recorder is a local object, so the pointer is set back to nullptr at the end of the
    // test.
    PlayerServices::Current().commands = &recorded;
    player->setMana(player->manaMax());
    // Mana, like the nearby target below, is settled beforehand, so that only the buff can explain
    // a cast that does not happen.
    ASSERT_GE(player->mana(), player->skills()[1].manaCosts());
    auto& slime = GameObject::Create("Slime").AddComponent<Monster>();
    slime.Owner().SetPosition({1, 0, 0});
    player->setTarget(&slime);
    player->skillbar[0].reference = kHaste;
    player->BuffsClear();
    player->BuffsAdd(Buff(*haste, 1, Entity::NetworkNow()));
    Frame();
    Key(player->skillbar[0].hotKey);
    Click(BarSlot(0).button->Owner());
    // Covers the key and the click together: neither may get past the running buff.
    EXPECT_TRUE(recorded.sent.empty());
    player->BuffsClear();
    Key(player->skillbar[0].hotKey);
    // The same key works once the buff is gone, which shows that the setup allowed the cast and
    // only the buff held it back.
    EXPECT_EQ(recorded.sent, std::vector<std::string>{"CmdUseSkill 1"});
    PlayerServices::Current().commands = nullptr;
}

TEST_F(SkillsPanelTest, AnEntryIsEmptiedOnlyAfterMissingForMoreThanOneUpdate) {
    player->InventoryAdd(SampleItem("체력 물약", 1));
    // Two spare slots give the potion another place to return to and leave room for an unrelated
    // change later.
    player->InventoryAdd(ItemSlot());
    player->InventoryAdd(ItemSlot());
    player->skillbar[0].reference = "체력 물약";
    Frame();
    // A swap in flight: the first update takes the potion out, the second puts it back.
    const ItemSlot potion = player->inventory()[0];
    player->InventorySet(0, ItemSlot());
    Frame();
    // A second frame without an inventory change must not count as a second update, or a slow
    // server would cost the player the entry.
    Frame();
    EXPECT_EQ(player->skillbar[0].reference, "체력 물약");
    // The potion comes back at index 2 and not 0; the entry holds a name, so the new place does
    // not matter.
    player->InventorySet(2, potion);
    Frame();
    EXPECT_EQ(player->skillbar[0].reference, "체력 물약");
    // Used up: still kept after the first update, emptied and saved after the next one.
    player->InventorySet(2, ItemSlot());
    Frame();
    EXPECT_EQ(player->skillbar[0].reference, "체력 물약");
    // An unrelated item is enough to make this the second update without the potion.
    player->InventorySet(1, SampleItem("철광석", 1));
    Frame();
    EXPECT_EQ(player->skillbar[0].reference, "");
    EXPECT_TRUE(prefs->HasKey(player->SkillbarKey(0)));
    // The fallback "x" differs from the expected empty text, so a value that was not saved cannot
    // pass as an emptied entry.
    EXPECT_EQ(prefs->GetString(player->SkillbarKey(0), "x"), "");
}

}  // namespace
}  // namespace uitest
