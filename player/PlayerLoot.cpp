#include "player/Player.hpp"

namespace zarvo {

void Player::CmdTakeLootGold() {}                 // built with the loot group
void Player::CmdTakeLootItem(std::int32_t) {}     // built with the loot group
void Player::CmdDropEquipmentItem() {}            // built with the loot group
void Player::CmdPlayerDropItem(std::int32_t) {}   // built with the loot group
void Player::TargetDropItem(Connection*) {}       // built with the loot group
void Player::TargetCatchDropItem(Connection*) {}  // built with the loot group
void Player::DropLoots() {}                       // built with the loot group

}  // namespace zarvo
