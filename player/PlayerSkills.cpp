#include "player/Player.hpp"

namespace zarvo {

void Player::CmdUseSkill(std::int32_t) {}      // built with the skills group
void Player::CmdUpgradeSkill(std::int32_t) {}  // built with the skills group

bool Player::HasCastWeapon() const { return true; }  // built with the skills group
void Player::LoadSkillbar() {}                       // built with the skills group
void Player::SaveSkillbar() {}                       // built with the skills group

}  // namespace zarvo
