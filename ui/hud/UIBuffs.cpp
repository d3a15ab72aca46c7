/*
 * Balances the slot copies to the buff list and fills them by index, skipping a child that has no
 * UIBuffSlot.
 */
#include "ui/hud/UIBuffs.hpp"

#include "engine/widgets/Image.hpp"
#include "player/Player.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"

namespace zarvo {

void UIBuffs::Refresh(Player& player) {
    const auto& buffs = player.buffs();
    const std::size_t count = UIUtils::BalanceInstances(slotTemplate, buffs.size(), Owner());
    // One time serves the whole pass, so the sliders are all measured against the same moment.
    const double now = Entity::NetworkNow();
    // Bounded by both the instance count and the list, so neither Child(i) nor buffs[i] runs past
    // its end.
    for (std::size_t i = 0; i < count && i < buffs.size(); ++i) {
        auto* slot = Owner().Child(i).GetComponent<UIBuffSlot>();
        if (!slot) continue;
        const Buff& buff = buffs[i];
        if (slot->image) slot->image->color = engine::Color::White();
        UIUtils::SetSprite(slot->image, UIUtils::IconPath(buff.image()));
        if (slot->tooltip) slot->tooltip->text = buff.ToolTip();
        UIUtils::SetSlider(slot->slider, buff.BuffTimeRemaining(now), buff.buffTime());
    }
}

}  // namespace zarvo
