#include "player/Player.hpp"

namespace zarvo {

void Player::CmdAcceptQuest(std::int32_t) {}                 // built with the quests, shop and crafting group
void Player::CmdCompleteQuest(std::int32_t) {}               // built with the quests, shop and crafting group
void Player::CmdNpcBuyItem(std::int32_t, std::int32_t) {}    // built with the quests, shop and crafting group
void Player::CmdNpcSellItem(std::int32_t, std::int32_t) {}   // built with the quests, shop and crafting group
void Player::CmdSelfSellItem(std::int32_t, std::int32_t) {}  // built with the quests, shop and crafting group
void Player::CmdCraft(std::vector<std::int32_t>) {}          // built with the quests, shop and crafting group
void Player::IncreaseQuestKillCounterFor(const std::string&) {}  // built with the quests, shop and crafting group

}  // namespace zarvo
