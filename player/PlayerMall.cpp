#include "player/Player.hpp"

namespace zarvo {

void Player::CmdBuyEquipItem(ObjectHandle, ItemSlot) {}         // built with the mall group
void Player::CmdEnterCoupon(std::string) {}                     // built with the mall group
void Player::CmdUnlockItem(std::int32_t, std::int32_t) {}       // built with the mall group
void Player::CmdItemmallBuyItem(std::int32_t, std::int32_t) {}  // built with the mall group
void Player::CmdItemMallBuyGold(std::int32_t) {}                // built with the mall group
void Player::TargetItemBuyResult(Connection*, bool) {}          // built with the mall group

}  // namespace zarvo
