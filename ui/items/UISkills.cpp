/*
 * Draws the skill window and the skill bar and turns their clicks and hot keys into actions. A bar
 * entry refers to its content by name alone: the window registers or clears entries, and the bar
 * looks each name up again on every refresh, among the skills, the inventory and then the
 * equipment. Skills used from the bar pass through UseSkill and Player::TargetNearest, while the
 * window sends the use command directly. The bar also keeps copies of both item lists, to notice
 * changes and drop entries whose item is gone.
 */
#include "ui/items/UISkills.hpp"

#include "engine/input/Input.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/items/ItemTexts.hpp"
#include "ui/kit/PanelBinding.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIText.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/skills/ScriptableSkill.hpp"

namespace zarvo {

namespace {

// Searched for as a part of skill and buff names, so a name without it is not treated as attack
// speed.
constexpr const char* kAttackSpeed = "공속";

// The cooldown overlay, text and circle of a learned skill (hidden for none).
template <class SlotView>
void ShowCooldown(SlotView& view, const Skill* skill, double now) {
    // No skill or an unlearned one counts as 0 seconds left, which hides the overlay. The circle
    // shows the remaining share: 3 of 12 seconds fill 0.25, and a total of 0 gives 0 instead of
    // dividing by it.
    const float remaining = skill && skill->level > 0 ? skill->CooldownRemaining(now) : 0.0f;
    UIUtils::SetShown(view.cooldownOverlay, remaining > 0);
    UIUtils::SetText(view.cooldownText, UISkills::CooldownText(remaining));
    if (view.cooldownCircle) {
        const float total = skill ? skill->cooldown() : 0.0f;
        view.cooldownCircle->fillAmount = total > 0 ? remaining / total : 0.0f;
    }
}

void SkillIcon(engine::Image* image, const Skill& skill) {
    if (!image) return;
    image->color = engine::Color::White();
    UIUtils::SetSprite(image, UIUtils::IconPath(skill.data() ? skill.data()->image : std::string()));
}

std::int32_t SkillIndexByName(const Player& player, const std::string& name) {
    const auto& skills = player.skills();
    for (std::size_t i = 0; i < skills.size(); ++i)
        if (skills[i].name() == name) return static_cast<std::int32_t>(i);
    return -1;
}

// Empty slots are skipped before their name is read; the first match wins and -1 means none.
std::int32_t SlotIndexByName(const std::vector<ItemSlot>& slots, const std::string& name) {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].IsEmpty() && slots[i].item.name() == name) return static_cast<std::int32_t>(i);
    return -1;
}

// Clicks and hot keys of the bar both end here. The player is looked up anew because a click comes
// after the refresh that bound it.
void UseSkill(std::int32_t index) {
    Player* player = ClientUtils::ClientLocalPlayer();
    if (player && !UISkillbar::AlreadyUsingAttackSpeedSkill(*player, index)) player->TargetNearest(index);
}

}  // namespace

std::string UISkills::CooldownText(float remaining) { return UIText::Fixed(remaining, 0); }

void UISkills::Refresh(Player& player) {
    const auto& skills = player.skills();
    const double now = Entity::NetworkNow();
    ForEachRow<UISkillSlot>(slotTemplate, skills.size(), content, [&](UISkillSlot& view, std::size_t i) {
        const Skill& skill = skills[i];
        const std::string name = skill.name();
        // The row's object name and the commands use the index found by name, so two skills of one
        // name would both address the first.
        const std::int32_t index = SkillIndexByName(player, name);
        view.Owner().SetName(std::to_string(index));
        std::int32_t entry = -1;
        for (std::size_t e = 0; e < player.skillbar.size() && entry < 0; ++e)
            if (player.skillbar[e].reference == name) entry = static_cast<std::int32_t>(e);
        // Once registered, the skill at index 0 cannot be taken off the bar with this button: it
        // shows a dot and its condition is false.
        const bool basicRegistered = entry >= 0 && index == 0;
        SetCaption(view.registerButton, basicRegistered                  ? "."
                                        : skill.level >= 1 && entry >= 0 ? "등록해제"
                                                                         : "사용등록");
        // The action is fixed at binding: a registered skill frees its entry, any other goes into
        // the first entry with an empty reference. With the bar full the click does nothing.
        BindButton(view.registerButton, !basicRegistered && skill.level >= 1, [entry, index] {
            Player* p = ClientUtils::ClientLocalPlayer();
            if (!p) return;
            if (entry >= 0) return p->Clear_SkillbarSlot(entry);
            for (std::size_t e = 0; e < p->skillbar.size(); ++e)
                if (p->skillbar[e].reference.empty())
                    return p->Register_SkillsSlot_SkillbarSlot(index, static_cast<std::int32_t>(e));
        });
        BindButton(view.button, skill.level >= 1 && player.CastCheckSelf(skill, true),
                   [index] { PanelCommands::SendLocal(player_wire::kCmdUseSkill, index); });
        if (view.dragAndDropable) view.dragAndDropable->dragable = skill.level > 0;
        if (skill.level > 0) SkillIcon(view.image, skill);
        UIUtils::SetText(view.descriptionText, skill.ToolTip(skill.level == 0));
        SetCaption(view.upgradeButton, skill.level > 0 ? "업그레이드" : "수련");
        BindButton(view.upgradeButton, skill.level < skill.maxLevel(), player.CanUpgradeSkill(skill),
                   [index] { PanelCommands::SendLocal(player_wire::kCmdUpgradeSkill, index); });
        ShowCooldown(view, &skill, now);
    });
    UIUtils::SetText(skillExperienceText, std::to_string(player.skillExperience()));
}

// Any running buff with the name part blocks every skill with it, not just the skill that caused
// the buff. An index out of range or a skill of another kind gives false.
bool UISkillbar::AlreadyUsingAttackSpeedSkill(const Player& player, std::int32_t skillIndex) {
    const auto& skills = player.skills();
    if (skillIndex < 0 || std::size_t(skillIndex) >= skills.size()) return false;
    if (skills[std::size_t(skillIndex)].name().find(kAttackSpeed) == std::string::npos) return false;
    const double now = Entity::NetworkNow();
    for (const Buff& buff : player.buffs())
        if (buff.name().find(kAttackSpeed) != std::string::npos && buff.BuffTimeRemaining(now) > 0) return true;
    return false;
}

// Relies on digit keys having their character code as enum value: code 49 gives "1". Other keys,
// such as letters, get no caption.
std::string UISkillbar::KeyText(engine::Key key) {
    const int code = static_cast<int>(key);
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    return "";
}

// Counts list changes, not frames, while nothing matches the entry. The first change raises the
// count to 1 and the entry stays; the second raises it to 2 and Refresh clears the entry. An item
// absent for a single update therefore keeps its place, as Refresh resets the count once the name
// is found again.
bool UISkillbar::KeepMissing(Player& player, std::size_t i, bool listsChanged) {
    if (missingUpdates_.size() < player.skillbar.size()) missingUpdates_.resize(player.skillbar.size(), 0);
    if (listsChanged) ++missingUpdates_[i];
    return missingUpdates_[i] <= 1;
}

void UISkillbar::Refresh(Player& player) {
    SetShown(true);
    // Compared before the copies are renewed; in the other order no change would ever be seen.
    const bool listsChanged = player.inventory() != lastInventory_ || player.equipment() != lastEquipment_;
    lastInventory_ = player.inventory();
    lastEquipment_ = player.equipment();
    if (missingUpdates_.size() < player.skillbar.size()) missingUpdates_.resize(player.skillbar.size(), 0);
    const double now = Entity::NetworkNow();
    // Hot keys are ignored while a text input is active, so typing a digit there fires nothing.
    const bool keysFree = !UIUtils::AnyInputActive();
    const std::size_t count = Balance(slotTemplate, player.skillbar.size(), content);
    for (std::size_t i = 0; i < count && i < player.skillbar.size(); ++i) {
        engine::GameObject& child = content->Child(i);
        child.SetName(std::to_string(i));
        auto* view = child.GetComponent<UISkillbarSlot>();
        SkillbarEntry& entry = player.skillbar[i];
        const bool keyDown =
            keysFree && entry.hotKey != engine::Key::Unknown && engine::Input::GetKeyDown(entry.hotKey);
        const std::int32_t skill = entry.reference.empty() ? -1 : SkillIndexByName(player, entry.reference);
        // Each lookup runs only if the earlier ones found nothing, so a skill wins over an
        // inventory item of the same name, and that over a worn one.
        const std::int32_t item =
            skill >= 0 || entry.reference.empty() ? -1 : SlotIndexByName(player.inventory(), entry.reference);
        const std::int32_t worn = skill >= 0 || item >= 0 || entry.reference.empty()
                                      ? -1
                                      : SlotIndexByName(player.equipment(), entry.reference);
        if (skill >= 0 || item >= 0 || worn >= 0) missingUpdates_[i] = 0;
        if (skill >= 0) {
            const Skill& s = player.skills()[std::size_t(skill)];
            const bool castable = player.CastCheckSelf(s, true);
            // The key is handled before the view test, so it also works for a row without a
            // UISkillbarSlot.
            if (keyDown && castable) UseSkill(skill);
            if (!view) continue;
            if (view->button) {
                view->button->interactable = castable;
                Extensions::SetListener(view->button->onClick, [skill] { UseSkill(skill); });
            }
            if (view->tooltip) {
                view->tooltip->SetEnabled(true);
                view->tooltip->text = s.ToolTip(false);
            }
            if (view->dragAndDropable) view->dragAndDropable->dragable = true;
            SkillIcon(view->image, s);
            ShowCooldown(*view, &s, now);
            UIUtils::SetShown(view->amountOverlay, false);
        } else if (item >= 0 || worn >= 0) {
            const ItemSlot& slot =
                item >= 0 ? player.inventory()[std::size_t(item)] : player.equipment()[std::size_t(worn)];
            // Worn equipment is displayed, but neither key nor click uses it; its click handlers
            // are cleared because the row may have held a usable entry before.
            if (item >= 0 && keyDown) PanelCommands::Send(player_wire::kCmdUseInventoryItem, player, item);
            if (!view) continue;
            if (view->button) {
                view->button->interactable = true;
                if (item >= 0)
                    Extensions::SetListener(view->button->onClick, [item] {
                        PanelCommands::SendLocal(player_wire::kCmdUseInventoryItem, item);
                    });
                else
                    view->button->onClick.Clear();
            }
            if (view->tooltip) {
                view->tooltip->SetEnabled(true);
                view->tooltip->text = slot.ToolTip();
            }
            if (view->dragAndDropable) view->dragAndDropable->dragable = true;
            ItemTexts::ShowIcon(view->image, &slot);
            ShowCooldown(*view, nullptr, now);
            UIUtils::SetShown(view->amountOverlay, slot.amount > 1);
            UIUtils::SetText(view->amountText, std::to_string(slot.amount));
        } else {
            // The removal is saved at once, through prefs if one is set. The count restarts at 0,
            // so the next name placed here gets the same tolerance.
            if (!entry.reference.empty() && !KeepMissing(player, i, listsChanged)) {
                entry.reference.clear();
                missingUpdates_[i] = 0;
                if (prefs)
                    player.SaveSkillbar(*prefs);
                else
                    player.SaveSkillbar();
            }
            if (!view) continue;
            if (view->button) view->button->onClick.Clear();
            if (view->tooltip) view->tooltip->SetEnabled(false);
            if (view->dragAndDropable) view->dragAndDropable->dragable = false;
            ItemTexts::ShowIcon(view->image, nullptr);
            ShowCooldown(*view, nullptr, now);
            UIUtils::SetShown(view->amountOverlay, false);
        }
        if (view) UIUtils::SetText(view->hotkeyText, KeyText(entry.hotKey));
    }
}

}  // namespace zarvo
