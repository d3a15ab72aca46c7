/*
 * Extends the basic skill with buff values: it fills their tooltip placeholders, loads them from
 * template fields, and decides whom a targeted skill may affect. ToolTip and Read both run the
 * ScriptableSkill version first and then add the buff part.
 */
#include "world/skills/BuffSkill.hpp"

#include <cmath>

#include "world/Placeholders.hpp"
#include "world/Utils.hpp"
#include "world/content/TemplateFields.hpp"

namespace zarvo {
namespace {
// Halves go to the even number under the default rounding mode: 0.125 becomes 12.5 and prints
// "12", while 0.375 becomes 37.5 and prints "38".
std::string Percent(float fraction) { return std::to_string(static_cast<long long>(std::nearbyint(fraction * 100))); }
}  // namespace

std::string BuffSkill::ToolTip(std::int32_t level, bool showRequirements) const {
    // The base call supplies the text itself, so it has to come before the replacements below.
    std::string tip = ScriptableSkill::ToolTip(level, showRequirements);
    ReplaceAll(tip, "{BUFFTIME}", Utils::PrettySeconds(buffTime.Get(level)));
    ReplaceAll(tip, "{BUFFSHEALTHMAX}", std::to_string(buffsHealthMax.Get(level)));
    ReplaceAll(tip, "{BUFFSMANAMAX}", std::to_string(buffsManaMax.Get(level)));
    ReplaceAll(tip, "{BUFFSDAMAGE}", std::to_string(buffsDamage.Get(level)));
    ReplaceAll(tip, "{BUFFSDEFENSE}", std::to_string(buffsDefense.Get(level)));
    ReplaceAll(tip, "{BUFFSBLOCKCHANCE}", Percent(buffsBlockChance.Get(level)));
    ReplaceAll(tip, "{BUFFSCRITICALCHANCE}", Percent(buffsCriticalChance.Get(level)));
    ReplaceAll(tip, "{BUFFSHEALTHPERCENTPERSECOND}", Percent(buffsHealthPercentPerSecond.Get(level)));
    ReplaceAll(tip, "{BUFFSMANAPERCENTPERSECOND}", Percent(buffsManaPercentPerSecond.Get(level)));
    return tip;
}

void BuffSkill::Read(TemplateFields& f) {
    ScriptableSkill::Read(f);
    f.Level("buffTime", buffTime);
    f.Level("buffsHealthMax", buffsHealthMax);
    f.Level("buffsManaMax", buffsManaMax);
    f.Level("buffsDamage", buffsDamage);
    f.Level("buffsDefense", buffsDefense);
    f.Level("buffsBlockChance", buffsBlockChance);
    f.Level("buffsCriticalChance", buffsCriticalChance);
    f.Level("buffsHealthPercentPerSecond", buffsHealthPercentPerSecond);
    f.Level("buffsManaPercentPerSecond", buffsManaPercentPerSecond);
    f.Level("buffsAttackSpeed", buffsAttackSpeed);
    f.Text("effect", effect);
}

TargetChoice BuffTargetFlags::Correct(bool hasOtherTarget, bool sameClass, bool casterCanAttack) const {
    // The attack test counts only for another class. For example, an attackable target of another
    // class with canBuffEnemies off is not kept, and the choice falls to the caster if canBuffSelf
    // is on, otherwise to None.
    if (hasOtherTarget && ((sameClass && canBuffOthers) || (!sameClass && casterCanAttack && canBuffEnemies)))
        return TargetChoice::Keep;
    return canBuffSelf ? TargetChoice::Self : TargetChoice::None;
}

// BuffSkill::Read does not touch these flags, so a skill that holds them has to call this as well.
void BuffTargetFlags::Read(TemplateFields& f) {
    f.Bool("canBuffSelf", canBuffSelf);
    f.Bool("canBuffOthers", canBuffOthers);
    f.Bool("canBuffEnemies", canBuffEnemies);
}

}  // namespace zarvo
