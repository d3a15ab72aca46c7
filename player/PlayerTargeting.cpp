#include "player/Player.hpp"

namespace zarvo {

void Player::CmdSetTarget(ObjectHandle) {}  // built with the targeting group
void Player::CmdClearTarget() {}            // built with the targeting group

}  // namespace zarvo
