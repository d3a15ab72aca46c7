#include "player/Player.hpp"

namespace zarvo {

void Player::CmdTradeRequestSend() {}                          // built with the trade group
void Player::CmdTradeRequestAccept() {}                        // built with the trade group
void Player::CmdTradeRequestDecline() {}                       // built with the trade group
void Player::CmdTradeCancel() {}                               // built with the trade group
void Player::CmdTradeOfferLock() {}                            // built with the trade group
void Player::CmdTradeOfferGold(std::int64_t) {}                // built with the trade group
void Player::CmdTradeOfferItem(std::int32_t, std::int32_t) {}  // built with the trade group
void Player::CmdTradeOfferItemClear(std::int32_t) {}           // built with the trade group
void Player::CmdTradeOfferAccept() {}                          // built with the trade group

}  // namespace zarvo
