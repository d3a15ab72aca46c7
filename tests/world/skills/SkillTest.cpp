// Skill, buff and quest records over their templates: levels and times, reach, target
// correction, tooltips, and hashes that name no template (or a skill that is no buff).
#include "world/skills/Skill.hpp"

#include <gtest/gtest.h>

#include "tests/framework/LogCapture.hpp"
#include "world/Extensions.hpp"
#include "world/quests/Quest.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/quests/ScriptableRecipe.hpp"
#include "world/skills/Buff.hpp"
#include "world/skills/TargetBuffSkill.hpp"
#include "world/skills/TargetDamageSkill.hpp"
#include "world/skills/TargetHealSkill.hpp"

namespace zarvo {
namespace {

class SkillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The templates are collected in a local dictionary and handed over in one step, replacing
        // whatever an earlier test installed.
        TemplateDictionary<ScriptableSkill> skills;
        auto normal = std::make_unique<TargetDamageSkill>();
        normal->name = "NormalSlash";
        normal->learnDefault = true;
        normal->maxLevel = 3;
        // Pairs hold the value at level 1 and the change for each further level. Cast time is 1.0
        // at level 1 and 1.0 - 2 * 0.25 = 0.5 at level 3.
        normal->castTime = {1.0f, -0.25f};
        normal->cooldown = {2.0f, 0};
        normal->castRange = {1.5f, 0};
        normal->requiredLevel = {2, 3};
        normal->toolTip = "{NAME} L{LEVEL} {CASTTIME} dmg {DAMAGE}";
        skills.Add(std::move(normal));
        auto buff = std::make_unique<TargetBuffSkill>();
        buff->name = "Shield";
        buff->buffTime = {60, 10};
        buff->buffsDefense = {5, 5};
        buff->castRange = {3, 0};
        skills.Add(std::move(buff));
        ScriptableSkill::SetDict(std::move(skills));
    }
    // The result is dereferenced unchecked, so only names installed in SetUp may be asked for.
    const ScriptableSkill& Find(std::string_view name) { return *ScriptableSkill::dict().Find(name); }
};

TEST_F(SkillTest, ANewSkillIsReadyAtOnceAndCastsByItsLevelAndBonus) {
    Skill normal(Find("NormalSlash"), 100);
    // learnDefault makes a new skill start at level 1. Shield lacks it and starts at 0, not yet
    // learned.
    EXPECT_EQ(normal.level, 1);
    EXPECT_TRUE(normal.IsReady(100));
    EXPECT_FALSE(normal.IsCasting(100));
    EXPECT_EQ(Skill(Find("Shield"), 100).level, 0);

    normal.bonus_skillLevel = 2;  // cast time at level 3, cooldown at level 1
    normal.StartCast(100);
    // The bonus raises the level from 1 to 3, where the cast takes 0.5 seconds.
    EXPECT_FLOAT_EQ(normal.castTimeEnd, 100.5f);
    EXPECT_TRUE(normal.IsCasting(100.25));
    // Time left stops at 0 and does not turn negative once the end has passed.
    EXPECT_FLOAT_EQ(normal.CastTimeRemaining(101), 0);
    normal.StartCooldown(101);
    EXPECT_FLOAT_EQ(normal.cooldownEnd, 103);
    EXPECT_FALSE(normal.IsReady(102.9));
    // The end time itself already counts as ready: the cooldown of 2 seconds from 101 is over at
    // 103.
    EXPECT_TRUE(normal.IsReady(103));
    // The requirement is that of the next level, 2: 2 + 3 * 1 = 5. The bonus levels are left out,
    // as they were not learned.
    EXPECT_EQ(normal.upgradeRequiredLevel(), 5);
}

TEST_F(SkillTest, ReachOfTheDamageKindIsHalfAUnitLonger) {
    const auto& normal = Find("NormalSlash");
    const auto& shield = Find("Shield");
    // The cast range of 1.5 plus 0.5 reaches exactly 2.0, and the limit itself is within reach.
    // The buff gets no such extra and ends at its range of 3.
    EXPECT_TRUE(normal.InReach(2.0f, 1));
    EXPECT_FALSE(normal.InReach(2.01f, 1));
    EXPECT_TRUE(shield.InReach(3.0f, 1));
    EXPECT_FALSE(shield.InReach(3.01f, 1));
    EXPECT_TRUE(normal.IsBasicAttack());
    EXPECT_FALSE(shield.IsBasicAttack());
}

TEST_F(SkillTest, TargetCorrectionOfBuffAndHealKinds) {
    BuffTargetFlags selfOnly;  // canBuffSelf on by default
    // A target the flags allow is kept. Otherwise the choice falls back to the caster if
    // canBuffSelf is on, and to None if it is off. With no target at all, the same fallback
    // applies.
    EXPECT_EQ(selfOnly.Correct(true, true, false), TargetChoice::Self);
    EXPECT_EQ((BuffTargetFlags{false, false, false}.Correct(true, true, false)), TargetChoice::None);
    EXPECT_EQ((BuffTargetFlags{true, true, false}.Correct(true, true, false)), TargetChoice::Keep);
    // The third flag accepts a target only if the third argument is true as well; the next line
    // changes just that argument and gets None.
    EXPECT_EQ((BuffTargetFlags{false, false, true}.Correct(true, false, true)), TargetChoice::Keep);
    EXPECT_EQ((BuffTargetFlags{false, false, true}.Correct(true, false, false)), TargetChoice::None);
    EXPECT_EQ((BuffTargetFlags{true, true, true}.Correct(false, false, false)), TargetChoice::Self);
    TargetHealSkill heal;
    heal.canHealOthers = true;
    EXPECT_EQ(heal.Correct(true, true), TargetChoice::Keep);
    // Healing falls back to the caster in the same way, without canHealSelf or a like setting
    // being touched here.
    EXPECT_EQ(heal.Correct(true, false), TargetChoice::Self);
}

TEST_F(SkillTest, TooltipWithRequirementsAndUpgradeLines) {
    Skill normal(Find("NormalSlash"), 0);
    // The upgrade lines show what level 2 asks for, hence level 5. The double space before the
    // time is expected: one comes from the template text, the other from the formatted time.
    EXPECT_EQ(normal.ToolTip(),
              "NormalSlash L1  1s dmg 1\n<i>Upgrade:</i>\n<i>  Req Level: 5</i>\n"
              "<i>  Req Skill Exp.: 50</i>\n");
    normal.level = 3;
    // Level 3 is the maximum, so there is no next level and the upgrade lines disappear.
    EXPECT_EQ(normal.ToolTip(), "NormalSlash L3  0.5s dmg 1");
    normal.level = 0;
    // A skill at level 0 is described with the values of level 1. Asking for requirements then
    // lists what learning it takes, and no upgrade lines follow.
    EXPECT_EQ(normal.ToolTip(true),
              "NormalSlash L1  1s dmg 1\n<b><i>Required Level: 2</i></b>\n"
              "<b><i>Required Skill Exp.: 0</i></b>\n");
}

TEST_F(SkillTest, BuffsEndByTheirLevelAndUnknownOrNonBuffSkillsGiveNoTemplate) {
    test::LogCapture logs;
    const auto& shield = dynamic_cast<const BuffSkill&>(Find("Shield"));
    const Buff buff(shield, 2, 30.0);
    // At level 2 the buff lasts 60 + 10 = 70 seconds, so started at 30 it ends at 100. Defense
    // grows the same way, 5 + 5 = 10.
    EXPECT_FLOAT_EQ(buff.buffTimeEnd, 100.0f);
    EXPECT_EQ(buff.buffsDefense(), 10);
    EXPECT_FLOAT_EQ(buff.BuffTimeRemaining(40), 60);
    EXPECT_FLOAT_EQ(buff.BuffTimeRemaining(101), 0);

    const Buff unknown(12345, 1, 10.0f);
    EXPECT_EQ(unknown.data(), nullptr);
    EXPECT_EQ(unknown.buffsDefense(), 0);
    EXPECT_EQ(unknown.ToolTip(), "");
    // This hash does name an installed skill, but one that is no buff. It has to be treated like
    // an unknown hash, since the buff values do not exist on it.
    const Buff notABuff(Extensions::GetStableHashCode("NormalSlash"), 1, 10.0f);
    EXPECT_EQ(notABuff.data(), nullptr);
    EXPECT_EQ(notABuff.name(), "");
    // Each bad hash was looked up several times above but is reported a single time, which keeps a
    // lasting buff from filling the log.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 2u);  // once each
}

TEST(QuestRecord, FulfilledByCountsAndShownAsCompletedBeforeTheReward) {
    TemplateDictionary<ScriptableQuest> quests;
    auto first = std::make_unique<ScriptableQuest>();
    first->name = "Slimes";
    first->killTarget = "Slime";
    first->killAmount = 3;
    first->gatherItem = "Jelly";
    first->gatherAmount = 2;
    first->toolTip = "{NAME}: {KILLED}/{KILLAMOUNT} {KILLTARGET}, {GATHERED}/{GATHERAMOUNT} {GATHERITEM}{STATUS}";
    quests.Add(std::move(first));
    auto easy = std::make_unique<ScriptableQuest>();
    easy->name = "Hello";
    easy->predecessor = "Slimes";
    quests.Add(std::move(easy));
    ScriptableQuest::SetDict(std::move(quests));

    Quest quest(*ScriptableQuest::dict().Find("Slimes"));
    quest.killed = 3;
    // Kills are stored in the quest, while the gathered count is passed in by the caller. Both
    // have to be met, and 1 of 2 items is not enough.
    EXPECT_FALSE(quest.IsFulfilled(1));
    EXPECT_EQ(quest.ToolTip(1), "Slimes: 3/3 Slime, 1/2 Jelly");
    EXPECT_TRUE(quest.IsFulfilled(2));
    // {STATUS} stays empty until the quest is fulfilled, then shows the completed text.
    EXPECT_EQ(quest.ToolTip(2), "Slimes: 3/3 Slime, 2/2 Jelly<i>Completed!</i>");
    // Being fulfilled is worked out from the counts and does not set this flag, so the text above
    // can appear while the quest is still open.
    EXPECT_FALSE(quest.completed);

    const Quest hello(*ScriptableQuest::dict().Find("Hello"));
    // With no kill or gather target there is nothing to wait for, so zero counts fulfil it.
    EXPECT_TRUE(hello.IsFulfilled(0));
    EXPECT_EQ(hello.predecessor(), "Slimes");
    EXPECT_EQ(quest.predecessor(), "");
    // The name is resolved to the template in the dictionary itself, so the pointers are equal and
    // no copy is involved.
    EXPECT_EQ(ScriptableQuest::dict().Find("Hello")->Predecessor(), ScriptableQuest::dict().Find("Slimes"));
}

TEST(RecipeRecord, IngredientsMatchAsAMultiset) {
    ScriptableRecipe recipe;
    // Empty names are unused places and are ignored; this recipe needs two A and one B.
    recipe.ingredients = {"A", "A", "B", "", "", ""};
    struct Case {
        std::vector<std::string> items;
        bool accepted;
    };
    // Order does not matter, but every count must match exactly: one A too few, one B too many or
    // a C in place of B is refused.
    const Case cases[] = {{{"B", "A", "A"}, true},
                          {{"A", "B"}, false},
                          {{"A", "A", "B", "B"}, false},
                          {{"A", "A", "C"}, false},
                          {{}, false}};
    for (const auto& c : cases) EXPECT_EQ(recipe.CanCraftWith(c.items), c.accepted) << c.items.size();
    ScriptableRecipe none;
    // A recipe without ingredients would match an empty set of items, so this case has to be
    // refused separately, or something could be crafted from nothing.
    EXPECT_FALSE(none.CanCraftWith({}));
    EXPECT_FALSE(none.CanCraftWith({"A"}));
}

}  // namespace
}  // namespace zarvo
