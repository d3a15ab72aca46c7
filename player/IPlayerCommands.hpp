#pragma once
// The commands that the player's client-side steps (slot drag and drop, the equipment
// display, the controls and targeting) send for the local player. The replication layer implements each with the
// player's wire table; without one installed the step logs and sends nothing. Main loop
// only.
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "world/ObjectHandle.hpp"

namespace zarvo {

class Player;

class IPlayerCommands {
public:
    virtual ~IPlayerCommands() = default;
    virtual void CmdSwapInventoryTrash(Player& player, std::int32_t inventoryIndex) = 0;
    virtual void CmdSwapTrashInventory(Player& player, std::int32_t inventoryIndex) = 0;
    virtual void CmdSwapInventoryInventory(Player& player, std::int32_t fromIndex, std::int32_t toIndex) = 0;
    virtual void CmdInventorySplit(Player& player, std::int32_t fromIndex, std::int32_t toIndex) = 0;
    virtual void CmdInventoryMerge(Player& player, std::int32_t fromIndex, std::int32_t toIndex) = 0;
    virtual void CmdSwapInventoryEquip(Player& player, std::int32_t inventoryIndex, std::int32_t equipmentIndex) = 0;
    virtual void CmdTradeOfferItem(Player& player, std::int32_t inventoryIndex, std::int32_t offerIndex) = 0;
    virtual void CmdTradeOfferItemClear(Player& player, std::int32_t offerIndex) = 0;
    virtual void CmdSetKanhwaDamage(Player& player) = 0;
    // Controls and targeting.
    virtual void CmdNavigateDestination(Player& player, engine::Vector2 position, float stoppingDistance) = 0;
    virtual void CmdNavigateVelocity(Player& player, engine::Vector2 velocity) = 0;
    virtual void CmdCancelAction(Player& player) = 0;
    virtual void CmdSetTarget(Player& player, ObjectHandle target) = 0;
    virtual void CmdClearTarget(Player& player) = 0;
    virtual void CmdUseSkill(Player& player, std::int32_t skillIndex) = 0;
    virtual void CmdUseInventoryHealthPotion(Player& player) = 0;
};

}  // namespace zarvo
