/*
 * Turns each player command call into a send through the matching entry of the player_wire table,
 * passing the player first and the arguments in the order they came. The class holds no state and
 * its methods return nothing, so a caller does not learn from the call whether the command went
 * out.
 */
#include "replication/LayerPlayerCommands.hpp"

#include "replication/PlayerRemotes.hpp"

namespace zarvo {

using namespace player_wire;

void LayerPlayerCommands::CmdSwapInventoryTrash(Player& p, std::int32_t i) { kCmdSwapInventoryTrash.Send(p, i); }
void LayerPlayerCommands::CmdSwapTrashInventory(Player& p, std::int32_t i) { kCmdSwapTrashInventory.Send(p, i); }
// Both indexes have the same type, so a swapped order would still compile and exchange source and
// destination; the order here must match that of the table's command.
void LayerPlayerCommands::CmdSwapInventoryInventory(Player& p, std::int32_t from, std::int32_t to) {
    kCmdSwapInventoryInventory.Send(p, from, to);
}
void LayerPlayerCommands::CmdInventorySplit(Player& p, std::int32_t from, std::int32_t to) {
    kCmdInventorySplit.Send(p, from, to);
}
void LayerPlayerCommands::CmdInventoryMerge(Player& p, std::int32_t from, std::int32_t to) {
    kCmdInventoryMerge.Send(p, from, to);
}
// The inventory index goes first and the equipment index second, as the header names them.
void LayerPlayerCommands::CmdSwapInventoryEquip(Player& p, std::int32_t i, std::int32_t e) {
    kCmdSwapInventoryEquip.Send(p, i, e);
}
void LayerPlayerCommands::CmdTradeOfferItem(Player& p, std::int32_t i, std::int32_t offer) {
    kCmdTradeOfferItem.Send(p, i, offer);
}
void LayerPlayerCommands::CmdTradeOfferItemClear(Player& p, std::int32_t offer) {
    kCmdTradeOfferItemClear.Send(p, offer);
}
void LayerPlayerCommands::CmdSetKanhwaDamage(Player& p) { kCmdSetKanhwaDamage.Send(p); }
void LayerPlayerCommands::CmdNavigateDestination(Player& p, engine::Vector2 position, float stop) {
    kCmdNavigateDestination.Send(p, position, stop);
}
void LayerPlayerCommands::CmdNavigateVelocity(Player& p, engine::Vector2 v) { kCmdNavigateVelocity.Send(p, v); }
void LayerPlayerCommands::CmdCancelAction(Player& p) { kCmdCancelAction.Send(p); }
void LayerPlayerCommands::CmdSetTarget(Player& p, ObjectHandle target) { kCmdSetTarget.Send(p, target); }
void LayerPlayerCommands::CmdClearTarget(Player& p) { kCmdClearTarget.Send(p); }
void LayerPlayerCommands::CmdUseSkill(Player& p, std::int32_t skillIndex) { kCmdUseSkill.Send(p, skillIndex); }
void LayerPlayerCommands::CmdUseInventoryHealthPotion(Player& p) { kCmdUseInventoryHealthPotion.Send(p); }

}  // namespace zarvo
