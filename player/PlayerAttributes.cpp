#include "player/Player.hpp"

namespace zarvo {

void Player::CmdIncreaseStrength() {}      // built with the attributes group
void Player::CmdIncreaseIntelligence() {}  // built with the attributes group

bool Player::CanAttack(const Entity&) const { return false; }  // built with the attributes group

}  // namespace zarvo
