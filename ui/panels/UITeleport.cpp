/*
 * Turns the configured spawn maps into a clickable list of destinations. Refresh writes the scroll
 * count into the title, balances the slot copies against the configuration and binds a click to
 * each usable slot. The click runs later, and judges by the scroll count and level captured at
 * that Refresh.
 */
#include "ui/panels/UITeleport.hpp"

#include "engine/widgets/Button.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/content/GameConfig.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {

void UITeleport::Refresh(Player& player) {
    const std::int32_t scrolls = player.GetTeleportScrollAmount();
    UIUtils::SetText(title, "Teleport(" + std::to_string(scrolls) + ")");
    const GameConfig* config = GameConfig::Instance();
    const std::vector<SpawnMapInfo> entries = config ? config->spawnmap : std::vector<SpawnMapInfo>{};
    const std::size_t count = Balance(slotTemplate, entries.size(), content);
    const std::int32_t level = player.level();
    for (std::size_t i = 0; i < count; ++i) {
        auto* slot = content->Child(i).GetComponent<UITeleportSlot>();
        if (!slot || !slot->button) continue;
        // Copied because the click listener outlives the local `entries`; a captured reference
        // would dangle once Refresh returns.
        const SpawnMapInfo entry = entries[i];
        UIUtils::SetText(UIUtils::FirstLabel(&slot->button->Owner()), entry.map_name);
        Extensions::SetListener(slot->button->onClick, [this, entry, scrolls, level] {
            auto& words = csLanguageTrans::Shared();
            if (scrolls <= 0) {
                if (uiPopup) uiPopup->Show(words.GetTransLang("TELEPORT_ERROR"));
            } else if (level >= entry.ReqLevel) {
                SetShown(false);
                PanelCommands::SendLocal(player_wire::kCmdMapTeleport, entry.scene, entry.position);
            } else if (uiPopup) {
                // With ReqLevel 10, level 9 ends here and the message starts with "10"; level 10
                // already travels.
                uiPopup->Show(std::to_string(entry.ReqLevel) + words.GetTransLang("TELEPORT_REQLEVEL"));
            }
        });
    }
}

}  // namespace zarvo
