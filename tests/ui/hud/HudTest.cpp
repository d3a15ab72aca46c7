// The HUD through the widget tree: the bars, cast bar, potion buttons and character sheet
// as the local player's state makes them, hidden without a player, and the commands their
// buttons send.
#include <gtest/gtest.h>

#include "engine/widgets/Slider.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/hud/UIAttack.hpp"
#include "ui/hud/UIBuffs.hpp"
#include "ui/hud/UICastBar.hpp"
#include "ui/hud/UICharacterInfo.hpp"
#include "ui/hud/UIExperienceBar.hpp"
#include "ui/hud/UIHealingPotion.hpp"
#include "ui/hud/UIHealthMana.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIText.hpp"
#include "world/skills/ScriptableSkill.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

class HudTest : public UiTest {
protected:
    // A panel component on its own holder, with its root as a child widget.
    template <class P>
    P& PanelOf(const std::string& name) {
        // The component sits on the holder and not on the panel it shows and hides. Hiding the
        // panel thus leaves the holder active, and the component keeps being updated and can show
        // the panel again.
        auto& holder = GameObject::Create(name, &canvas->Owner());
        auto& panel = holder.AddComponent<P>();
        panel.panel = &Widget(name + "Panel", {0, 0}, {300, 100}, &holder);
        return panel;
    }
    engine::Slider& SliderOn(GameObject& parent, const std::string& name) {
        return Widget(name, {0, 0}, {200, 20}, &parent).AddComponent<engine::Slider>();
    }
    // The label stretches to its parent, so it gets a box of its own to give it a size of 200 x
    // 20.
    engine::Label& Text(GameObject& parent, const std::string& name) {
        return LabelOn(name, Widget(name + "Box", {0, 0}, {200, 20}, &parent));
    }
    // The skill is built from its template and then raised to level 1 by hand, so it counts as
    // learned. The name must be that of a loaded skill template.
    static Skill Learned(std::string_view name) {
        const ScriptableSkill* data = ScriptableSkill::dict().Find(name);
        EXPECT_NE(data, nullptr) << name;
        Skill s(*data, 0);
        s.level = 1;
        return s;
    }
};

TEST_F(HudTest, NumberFormats) {
    struct Case {
        std::string got, expected;
    };
    // 12.125 and 1.25 are exact in binary, so they are true ties and show the rounding rule.
    // General keeps seven significant digits, which hides the float error of 0.1f and turns
    // 12345678 into 1.234568e+07. Grouped gives an empty text for 0, and INT64_MIN is there
    // because its magnitude does not fit a signed 64-bit integer.
    const Case cases[] = {
        {UIText::Fixed(12.125, 2), "12.13"},  // halves away from zero, unlike printf
        {UIText::Fixed(-12.125, 2), "-12.13"},
        {UIText::Fixed(25, 2), "25.00"},
        {UIText::Fixed(0.05, 1), "0.1"},
        {UIText::Fixed(1.25, 1), "1.3"},
        {UIText::Fixed(3, 0), "3"},
        {UIText::Percent(0.125f * 100), "12.5 %"},
        {UIText::General((1 - 0.2f) + 1), "1.8"},
        {UIText::General(0.1f), "0.1"},
        {UIText::General(12345678.0f), "1.234568e+07"},
        {UIText::Grouped(0), ""},
        {UIText::Grouped(999), "999"},
        {UIText::Grouped(1000), "1,000"},
        {UIText::Grouped(-1234567), "-1,234,567"},
        {UIText::Grouped(INT64_MIN), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(HudTest, BarsShowTheLocalPlayerAndHideWithoutOne) {
    auto& bars = PanelOf<UIHealthMana>("HealthMana");
    bars.healthSlider = &SliderOn(*bars.panel, "Health");
    bars.healthStatus = &Text(*bars.panel, "HealthStatus");
    bars.manaSlider = &SliderOn(*bars.panel, "Mana");
    bars.manaStatus = &Text(*bars.panel, "ManaStatus");
    auto& experience = PanelOf<UIExperienceBar>("Experience");
    experience.slider = &SliderOn(*experience.panel, "Bar");
    experience.statusText = &Text(*experience.panel, "Status");
    auto& cast = PanelOf<UICastBar>("Cast");
    cast.slider = &SliderOn(*cast.panel, "Bar");
    cast.skillNameText = &Text(*cast.panel, "Name");
    cast.progressText = &Text(*cast.panel, "Progress");
    auto& potions = PanelOf<UIHealingPotion>("Potions");
    potions.health_btn = &ButtonAt("Health", {0, 0}, potions.panel);
    potions.mana_btn = &ButtonAt("Mana", {100, 0}, potions.panel);
    LabelOn("Count", potions.health_btn->Owner());
    LabelOn("Count", potions.mana_btn->Owner());
    auto& attack = GameObject::Create("Attack", &canvas->Owner()).AddComponent<UIAttack>();
    attack.btn = &ButtonAt("AttackButton", {600, 500}, &attack.Owner());

    // The widgets are created active, so this first frame, run with no local player, has to hide
    // them.
    Frame();
    for (auto* root : {bars.panel, experience.panel, cast.panel, potions.panel, &attack.btn->Owner()})
        EXPECT_FALSE(root->ActiveSelf()) << root->Name() << " without a player";

    Player& p = MakeLocalPlayer();
    // The maxima are chosen for simple fractions: 50 of 200 health puts the slider at 0.25, and 80
    // of 80 mana fills its bar.
    p._healthMax = {200, 0};
    p._manaMax = {80, 0};
    p.setLevel(7);
    p.setHealth(50);
    p.setMana(80);
    // Pads the maximum to a multiple of four: 10 would get 2 more and become 12, with 3 as its
    // quarter. The outer remainder makes the padding 0 when it already divides. Without this the
    // integer division below could miss exactly 25.00%.
    p._experienceMax.baseValue += (4 - p.experienceMax() % 4) % 4;  // a quarter is a whole number
    p.setExperienceField(p.experienceMax() / 4);
    Frame();
    EXPECT_TRUE(bars.panel->ActiveSelf());
    EXPECT_EQ(bars.healthStatus->text, "50 / 200");
    EXPECT_FLOAT_EQ(bars.healthSlider->Value(), 0.25f);
    EXPECT_EQ(bars.manaStatus->text, "80 / 80");
    EXPECT_EQ(experience.statusText->text, "Lv.7 (25.00%)");
    EXPECT_FLOAT_EQ(experience.slider->Value(), 0.25f);
    EXPECT_FALSE(cast.panel->ActiveSelf()) << "not casting";
    EXPECT_TRUE(potions.panel->ActiveSelf());
    EXPECT_TRUE(attack.btn->Owner().ActiveSelf());

    // The lookup stays installed but now returns null, as when the player leaves during play; the
    // panels shown a moment ago must hide again.
    SetLocal(nullptr);
    Frame();
    for (auto* root : {bars.panel, experience.panel, cast.panel, potions.panel, &attack.btn->Owner()})
        EXPECT_FALSE(root->ActiveSelf()) << root->Name() << " after the player left";
}

TEST_F(HudTest, CastBarShowsOnlyForSkillsThatWantIt) {
    auto& cast = PanelOf<UICastBar>("Cast");
    cast.slider = &SliderOn(*cast.panel, "Bar");
    cast.skillNameText = &Text(*cast.panel, "Name");
    cast.progressText = &Text(*cast.panel, "Progress");
    Player& p = MakeLocalPlayer();
    // The order of adding fixes the indices used below: 0 is the skill without a cast bar, 1 is
    // the fireball.
    p.SkillsAdd(Learned("Normal 사격"));  // no cast bar
    Skill fireball = Learned("Fireball 화염구");
    const double now = Entity::NetworkNow();
    fireball.castTimeEnd = static_cast<float>(now + 0.3);  // 0.9 s of its 1.2 s cast done
    p.SkillsAdd(fireball);
    struct Case {
        const char* state;
        std::int32_t skill;
        bool shown;
    };
    // The bar needs both the casting state and a current skill that wants it. The other rows each
    // break one condition: a skill without a bar, an idle player, and -1 for no current skill.
    const Case cases[] = {{"CASTING", 1, true}, {"CASTING", 0, false}, {"IDLE", 1, false}, {"CASTING", -1, false}};
    for (const Case& c : cases) {
        p.SetState(c.state);
        p.setCurrentSkill(c.skill);
        Frame();
        EXPECT_EQ(cast.panel->ActiveSelf(), c.shown) << c.state << " " << c.skill;
    }
    // The loop ended with no current skill, so casting the fireball is set up again before the
    // texts are read.
    p.SetState("CASTING");
    p.setCurrentSkill(1);
    Frame();
    // The remaining time is asked for again after the frame instead of being assumed to be 0.3 s,
    // since the clock may have moved on. With 0.3 s left the slider would stand at (1.2 - 0.3) /
    // 1.2 = 0.75.
    const float remaining = p.skills()[1].CastTimeRemaining(Entity::NetworkNow());
    EXPECT_EQ(cast.skillNameText->text, "Fireball 화염구");
    EXPECT_EQ(cast.progressText->text, UIText::Fixed(remaining, 1) + "s");
    EXPECT_NEAR(cast.slider->Value(), (1.2f - remaining) / 1.2f, 1e-5);
}

TEST_F(HudTest, PotionButtonsCountByTheTranslatedNameAndStayClickable) {
    auto& potions = PanelOf<UIHealingPotion>("Potions");
    potions.health_btn = &ButtonAt("Health", {0, 0}, potions.panel);
    potions.mana_btn = &ButtonAt("Mana", {100, 0}, potions.panel);
    auto& healthCount = LabelOn("Count", potions.health_btn->Owner());
    auto& manaCount = LabelOn("Count", potions.mana_btn->Owner());
    Player& p = MakeLocalPlayer();
    Frame();
    EXPECT_EQ(healthCount.text, "0");
    EXPECT_EQ(manaCount.text, "0");
    // Both counts are 0 here, yet each click must still send its command.
    Click(potions.health_btn->Owner());
    Click(potions.mana_btn->Owner());
    EXPECT_EQ(CommandNames(), (std::vector<std::string>{"CmdUseInventoryHealthPotion", "CmdUseInventoryManaPotion"}))
        << "clickable at 0: the server finds nothing to use";

    // Every stack whose name holds the translation counts, a larger potion too.
    const std::string healing = csLanguageTrans::Shared().GetTransLang("HEALING_POTION");
    // An empty search text is found in any name, so without this check a missing translation would
    // add every item and the count would prove nothing.
    ASSERT_FALSE(healing.empty());
    for (const auto* data : ScriptableItem::dict().All())
        if (data->name.find(healing) != std::string::npos) p.InventoryAdd(ItemSlot(Item(*data), 2));
    // Mana potions are added by one exact name, so their count is known to be 3. The number of
    // healing templates depends on the content, so that count is only required to be at least one
    // stack of 2 and to match its label.
    p.InventoryAdd(SampleItem(csLanguageTrans::Shared().GetTransLang("MANA_POTION"), 3));
    p.InventoryAdd(ItemSlot());  // an empty slot counts nothing
    Frame();
    EXPECT_GE(potions.amount_healthpotion, 2);
    EXPECT_EQ(healthCount.text, std::to_string(potions.amount_healthpotion));
    EXPECT_EQ(manaCount.text, "3");
}

TEST_F(HudTest, CharacterSheetTextsAndAttributeButtons) {
    auto& info = PanelOf<UICharacterInfo>("Character");
    // The sheet starts closed, so the first frame can show that a hidden panel leaves its texts
    // alone.
    info.panel->SetActive(false);
    info.fireRegText = &Text(*info.panel, "Fire");
    info.speedText = &Text(*info.panel, "Speed");
    info.currentExperienceText = &Text(*info.panel, "Experience");
    info.healthText = &Text(*info.panel, "Health");
    info.levelText = &Text(*info.panel, "Level");
    info.booldstealText = &Text(*info.panel, "Blood");
    info.strengthButton = &ButtonAt("Strength", {0, 60}, info.panel);
    info.intelligenceButton = &ButtonAt("Intelligence", {100, 60}, info.panel);
    Player& p = MakeLocalPlayer();
    p._fire_rest = 0.125f;
    p._healthMax = {12345, 0};
    p._blood_steal = 0.05f;
    // The speed shown is one minus the cast time, plus one: (1 - 0.3) + 1 = 1.7, the same form as
    // the 1.8 in NumberFormats.
    p.SkillsAdd(Learned("전투의 함성"));  // its cast time, 0.3 s, is the attack speed
    Frame();
    EXPECT_EQ(info.fireRegText->text, "") << "hidden: nothing is written";
    // Key runs a frame while the key is down. That frame opens the panel and also fills in its
    // texts, so they can be read without another one.
    Key(engine::Key::T);
    EXPECT_TRUE(info.panel->ActiveSelf());
    EXPECT_EQ(info.fireRegText->text, "12.5 %");
    EXPECT_EQ(info.speedText->text, "1.7");
    EXPECT_EQ(info.currentExperienceText->text, "") << "experience 0";
    EXPECT_EQ(info.booldstealText->text, "5.0 %");

    struct Case {
        std::int32_t level, strength, intelligence;
        bool clickable;
    };
    // A point is free while strength plus intelligence is below the level: 3 + 2 at level 5 leaves
    // none, 2 + 2 leaves one. The last row has spent more than its level allows, 4 at level 3, and
    // must be blocked too.
    const Case cases[] = {{5, 3, 2, false}, {5, 2, 2, true}, {1, 0, 0, true}, {3, 4, 0, false}};
    for (const Case& c : cases) {
        p.setLevel(c.level);
        p.setStrength(c.strength);
        p.setIntelligence(c.intelligence);
        Frame();
        EXPECT_EQ(info.strengthButton->interactable, c.clickable) << c.level << " " << c.strength;
        EXPECT_EQ(info.intelligenceButton->interactable, c.clickable) << c.level << " " << c.strength;
        EXPECT_EQ(info.levelText->text, std::to_string(c.level));
    }
    Click(info.strengthButton->Owner());  // level 3, strength 4: not clickable
    EXPECT_TRUE(commands.empty());
    // Level 9 with 4 points spent leaves 5, so after one frame both buttons take clicks again.
    p.setLevel(9);
    Frame();
    Click(info.strengthButton->Owner());
    Click(info.intelligenceButton->Owner());
    EXPECT_EQ(CommandNames(), (std::vector<std::string>{"CmdIncreaseStrength", "CmdIncreaseIntelligence"}));
    EXPECT_EQ(info.healthText->text, UIText::Grouped(p.healthMax()));
    // The line above compares with the same formatter, so this makes sure that 12345 really is
    // shown with a separator.
    EXPECT_NE(info.healthText->text.find(','), std::string::npos);
}

TEST_F(HudTest, BuffIconsFollowTheActiveBuffs) {
    auto& holder = Widget("Buffs", {0, 0}, {400, 50});
    auto& buffs = holder.AddComponent<UIBuffs>();
    buffs.slotTemplate = "UIBuffSlot";
    Player& p = MakeLocalPlayer();
    const Skill warCry = Learned("전투의 함성");
    const double now = Entity::NetworkNow();
    // The counts make the list shrink, become empty and then grow past its first size, so slots
    // have to be both removed and added. Each count must be reached within a single frame.
    for (std::size_t count : {2u, 1u, 0u, 3u}) {
        p.BuffsClear();
        // The end times are one second apart, so a slot showing the wrong buff would fail the
        // check of its remaining time.
        for (std::size_t i = 0; i < count; ++i)
            p.BuffsAdd(Buff(warCry.hash, 1, static_cast<float>(now + 5 + static_cast<double>(i))));
        Frame();
        ASSERT_EQ(holder.ChildCount(), count);
        for (std::size_t i = 0; i < count; ++i) {
            auto* slot = holder.Child(i).GetComponent<UIBuffSlot>();
            ASSERT_NE(slot, nullptr);
            EXPECT_FLOAT_EQ(slot->slider->maxValue, p.buffs()[i].buffTime());
            EXPECT_NEAR(slot->slider->Value(), p.buffs()[i].BuffTimeRemaining(Entity::NetworkNow()), 1e-4);
            EXPECT_EQ(slot->tooltip->text, p.buffs()[i].ToolTip());
            EXPECT_NE(slot->image->sprite, nullptr) << "the skill's icon";
        }
    }
    // The slots are kept as they were, unlike the panels above, which hide when the player is
    // gone.
    SetLocal(nullptr);
    Frame();
    EXPECT_EQ(holder.ChildCount(), 3u) << "without a player nothing changes";
}

}  // namespace
}  // namespace uitest
