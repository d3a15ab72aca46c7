/*
 * Resolves the player's current skill index to a skill and its template and draws the bar from
 * them, or hides it when any step yields nothing.
 */
#include "ui/hud/UICastBar.hpp"

#include "player/Player.hpp"
#include "ui/kit/UIText.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {

void UICastBar::Refresh(Player& player) {
    const std::int32_t index = player.currentSkill();
    const auto& skills = player.skills();
    // A negative index, or one at or past the list's end, gives no skill and so hides the bar.
    const Skill* skill = index >= 0 && static_cast<std::size_t>(index) < skills.size()
                             ? &skills[static_cast<std::size_t>(index)]
                             : nullptr;
    const ScriptableSkill* data = skill ? skill->data() : nullptr;
    const bool casting = player.state() == Entity::kCasting && data && data->showCastBar;
    SetShown(casting);
    if (!casting) return;
    const float castTime = skill->castTime();
    const float remaining = skill->CastTimeRemaining(Entity::NetworkNow());
    // A 2 s cast with 0.5 s left gives (2 - 0.5) / 2 = 0.75; a cast time of 0 counts as done and
    // avoids the division.
    UIUtils::SetSlider(slider, castTime > 0 ? (castTime - remaining) / castTime : 1);
    UIUtils::SetText(skillNameText, skill->name());
    UIUtils::SetText(progressText, UIText::Fixed(remaining, 1) + "s");
}

}  // namespace zarvo
