#pragma once
// The player's client-side commands over the player's wire table: each method is the
// table's sender of that command on the given player (the layer's wrong-side rules and
// logs apply: on a process without a client nothing is sent). Install it in
// PlayerServices on a client while the layer runs. Main loop only.
#include "player/IPlayerCommands.hpp"

namespace zarvo {

class LayerPlayerCommands final : public IPlayerCommands {
public:
    void CmdSwapInventoryTrash(Player& player, std::int32_t inventoryIndex) override;
    void CmdSwapTrashInventory(Player& player, std::int32_t inventoryIndex) override;
    void CmdSwapInventoryInventory(Player& player, std::int32_t fromIndex, std::int32_t toIndex) override;
    void CmdInventorySplit(Player& player, std::int32_t fromIndex, std::int32_t toIndex) override;
    void CmdInventoryMerge(Player& player, std::int32_t fromIndex, std::int32_t toIndex) override;
    void CmdSwapInventoryEquip(Player& player, std::int32_t inventoryIndex, std::int32_t equipmentIndex) override;
    void CmdTradeOfferItem(Player& player, std::int32_t inventoryIndex, std::int32_t offerIndex) override;
    void CmdTradeOfferItemClear(Player& player, std::int32_t offerIndex) override;
    void CmdSetKanhwaDamage(Player& player) override;
    void CmdNavigateDestination(Player& player, engine::Vector2 position, float stoppingDistance) override;
    void CmdNavigateVelocity(Player& player, engine::Vector2 velocity) override;
    void CmdCancelAction(Player& player) override;
    void CmdSetTarget(Player& player, ObjectHandle target) override;
    void CmdClearTarget(Player& player) override;
    void CmdUseSkill(Player& player, std::int32_t skillIndex) override;
    void CmdUseInventoryHealthPotion(Player& player) override;
};

}  // namespace zarvo
