#include "player/Player.hpp"

namespace zarvo {

void Player::CmdRespawn() {}                                    // built with the movement group
void Player::CmdCancelAction() {}                               // built with the movement group
void Player::CmdNavigateDestination(engine::Vector2, float) {}  // built with the movement group
void Player::CmdNavigateVelocity(engine::Vector2) {}            // built with the movement group

std::string Player::UpdateServer() { return state(); }  // the state machine comes next

}  // namespace zarvo
