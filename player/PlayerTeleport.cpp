#include "player/Player.hpp"

namespace zarvo {

void Player::CmdNpcTeleport() {}                                 // built with the teleports and pets group
void Player::CmdNpcTeleportExt(std::string, engine::Vector3) {}  // built with the teleports and pets group
void Player::CmdTownPortal(engine::Vector2) {}                   // built with the teleports and pets group
void Player::CmdPetSetAutoAttack(bool) {}                        // built with the teleports and pets group
void Player::CmdPetSetDefendOwner(bool) {}                       // built with the teleports and pets group
void Player::CmdPetUnsummon() {}                                 // built with the teleports and pets group
void Player::CmdNpcRevivePet(std::int32_t) {}                    // built with the teleports and pets group
void Player::CmdMapTeleport(std::string, engine::Vector3) {}     // built with the teleports and pets group
void Player::TargetWarpEffect(Connection*) {}                    // built with the teleports and pets group

}  // namespace zarvo
