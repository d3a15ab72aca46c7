#pragma once
// The skill window (hot key R) and the skillbar.
//
// UISkills: one UISkillSlot per skill of the local player, in skill order: its use button
// (clickable from level 1 while the skill can be cast now; sends CmdUseSkill), its
// learn/upgrade button ("수련" at level 0, else "업그레이드"; hidden at the maximum level;
// clickable by Player::CanUpgradeSkill; sends CmdUpgradeSkill), its register button
// (the first skill once registered: "." and disabled; level 0: "사용등록" and disabled;
// else "등록해제" or "사용등록", taking the skill off or putting it into the first free
// skillbar entry), its description and cooldown (whole seconds, halves away from zero;
// the circle fills remaining / cooldown).
//
// UISkillbar: shown exactly while there is a local player; one UISkillbarSlot per
// skillbar entry with its key ("1".."9", "0"). An entry resolves to a skill of that name,
// else an inventory item, else an equipped item (shown, no action). A skill is used on its
// key or button through Player::TargetNearest unless AlreadyUsingAttackSpeedSkill; an
// inventory item sends CmdUseInventoryItem. An entry whose item is found nowhere is
// emptied (and saved) only once it has stayed missing across more than one change of the
// synchronised inventory or equipment, so a swap in flight keeps it. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/kit/UIPanel.hpp"
#include "world/items/ItemSlot.hpp"

namespace engine {
class Prefs;
class Button;
class Image;
class Label;
}  // namespace engine

namespace zarvo {

class UIDragAndDropable;
class UIShowToolTip;

class UISkillSlot : public engine::Component {
public:
    UIDragAndDropable* dragAndDropable = nullptr;
    engine::Image* image = nullptr;
    engine::Button* button = nullptr;
    engine::GameObject* cooldownOverlay = nullptr;
    engine::Label* cooldownText = nullptr;
    engine::Image* cooldownCircle = nullptr;
    engine::Label* descriptionText = nullptr;
    engine::Button* upgradeButton = nullptr;
    engine::Button* registerButton = nullptr;
};

class UISkillbarSlot : public engine::Component {
public:
    UIShowToolTip* tooltip = nullptr;
    UIDragAndDropable* dragAndDropable = nullptr;
    engine::Image* image = nullptr;
    engine::Button* button = nullptr;
    engine::GameObject* cooldownOverlay = nullptr;
    engine::Label* cooldownText = nullptr;
    engine::Image* cooldownCircle = nullptr;
    engine::GameObject* amountOverlay = nullptr;
    engine::Label* amountText = nullptr;
    engine::Label* hotkeyText = nullptr;
};

class UISkills : public UIPanel {
public:
    std::string slotTemplate;
    engine::GameObject* content = nullptr;
    engine::Label* skillExperienceText = nullptr;

    UISkills() { hotKey = engine::Key::R; }

    // The cooldown's text: whole seconds, halves away from zero (2.5 -> "3", 0.4 -> "0").
    static std::string CooldownText(float remaining);

protected:
    void Refresh(Player& player) override;
};

class UISkillbar : public UIPanel {
public:
    std::string slotTemplate;
    engine::GameObject* content = nullptr;
    // Where an emptied entry is saved; none: the device's preferences (tests use their own).
    engine::Prefs* prefs = nullptr;

    // The skill has "공속" in its name and an attack-speed buff ("공속" in its name) still runs.
    static bool AlreadyUsingAttackSpeedSkill(const Player& player, std::int32_t skillIndex);
    // The key's caption: "1".."9" and "0" for the digit keys.
    static std::string KeyText(engine::Key key);

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }

private:
    // Whether entry i stays listed although nothing holds its item (see the header).
    bool KeepMissing(Player& player, std::size_t i, bool listsChanged);

    std::vector<ItemSlot> lastInventory_, lastEquipment_;
    std::vector<int> missingUpdates_;  // per entry: list changes seen while it was missing
};

}  // namespace zarvo
