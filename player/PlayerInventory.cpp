#include "player/Player.hpp"

namespace zarvo {

void Player::CmdSwapInventoryTrash(std::int32_t) {}                    // built with the inventory group
void Player::CmdSwapTrashInventory(std::int32_t) {}                    // built with the inventory group
void Player::CmdSwapInventoryInventory(std::int32_t, std::int32_t) {}  // built with the inventory group
void Player::CmdInventorySplit(std::int32_t, std::int32_t) {}          // built with the inventory group
void Player::CmdInventoryMerge(std::int32_t, std::int32_t) {}          // built with the inventory group
void Player::CmdUseInventoryItem(std::int32_t) {}                      // built with the inventory group
void Player::CmdUseInventoryRingItem(std::int32_t, std::int32_t) {}    // built with the inventory group
void Player::CmdSwapInventoryEquip(std::int32_t, std::int32_t) {}      // built with the inventory group
void Player::CmdUseInventoryHealthPotion() {}                          // built with the inventory group
void Player::CmdUseInventoryManaPotion() {}                            // built with the inventory group
void Player::RpcUsedItem(Item) {}                                      // built with the inventory group

}  // namespace zarvo
