#include "player/Player.hpp"

namespace zarvo {

void Player::CmdPartyInvite(std::string) {}          // built with the party group
void Player::CmdPartyInviteAccept() {}               // built with the party group
void Player::CmdPartyInviteDecline() {}              // built with the party group
void Player::CmdPartyKick(std::int32_t) {}           // built with the party group
void Player::CmdPartyLeave() {}                      // built with the party group
void Player::CmdPartyDismiss() {}                    // built with the party group
void Player::CmdPartySetExperienceShare(bool) {}     // built with the party group
void Player::CmdPartySetGoldShare(bool) {}           // built with the party group
void Player::TargetPartySync(Connection*, Party) {}  // built with the party group
void Player::LeavePartyOnDestroy() {}                // built with the party group

}  // namespace zarvo
