#pragma once
// The HUD's two quick potion buttons, shown only with a local player. Each counts the
// amounts of the inventory stacks whose item name contains the translation of
// "HEALING_POTION" (respectively "MANA_POTION"), the server's rule for which stack a quick
// potion uses; an empty translation counts nothing. The button's first label shows the
// count ("0" at none) and it stays clickable, sending CmdUseInventoryHealthPotion
// (CmdUseInventoryManaPotion). No each-frame hooks. Main loop only.
#include <cstdint>
#include <string_view>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
}

namespace zarvo {

class UIHealingPotion : public UIPanel {
public:
    engine::Button* health_btn = nullptr;
    engine::Button* mana_btn = nullptr;
    std::int32_t amount_healthpotion = 0;
    std::int32_t amount_manapotion = 0;

    // The summed amounts of the player's stacks whose name contains the key's translation.
    static std::int32_t CountNamed(const Player& player, std::string_view translationKey);

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }
    bool RunsHooks() const override { return false; }
};

}  // namespace zarvo
