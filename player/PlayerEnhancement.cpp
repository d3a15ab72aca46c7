#include "player/Player.hpp"

namespace zarvo {

void Player::CmdKanghwa(std::int32_t, std::int32_t, float) {}           // built with the enhancement group
void Player::CmdJinhwa(std::int32_t, std::int32_t) {}                   // built with the enhancement group
void Player::CmdSetKanhwaDamage() {}                                    // built with the enhancement group
void Player::CmdDecreseKanghwaStone(std::int32_t) {}                    // built with the enhancement group
void Player::CmdDecreseInventoryMaterial(std::string, std::int32_t) {}  // built with the enhancement group
void Player::TargetKangwhaResult(Connection*, bool) {}                  // built with the enhancement group
void Player::TargetJinwhaResult(Connection*, bool) {}                   // built with the enhancement group

}  // namespace zarvo
