#include "player/Player.hpp"

namespace zarvo {

void Player::CmdGuildInviteTarget() {}               // built with the guild group
void Player::CmdGuildInviteAccept() {}               // built with the guild group
void Player::CmdGuildInviteDecline() {}              // built with the guild group
void Player::CmdGuildKick(std::string) {}            // built with the guild group
void Player::CmdGuildPromote(std::string) {}         // built with the guild group
void Player::CmdGuildDemote(std::string) {}          // built with the guild group
void Player::CmdSetGuildNotice(std::string) {}       // built with the guild group
void Player::CmdTerminateGuild() {}                  // built with the guild group
void Player::CmdCreateGuild(std::string) {}          // built with the guild group
void Player::CmdLeaveGuild() {}                      // built with the guild group
void Player::TargetGuildSync(Connection*, Guild) {}  // built with the guild group
void Player::SetGuildOnline(bool) {}                 // built with the guild group

}  // namespace zarvo
