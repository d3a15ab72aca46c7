#pragma once
// The player's wire table: every command, the client call and the targeted calls of the
// Player class, one declaration each (hash, name, channel); the senders, readers and
// registration follow from these lines and the methods' signatures (see
// engine/net/RemoteCalls.hpp). Commands come first in the class's registration order,
// then RpcUsedItem, then the targeted calls; the three lists and the class name
// follow in RegisterPlayerRemotes. The store purchase's command and its answer are this
// system's own, declared on channel 0 (a purchase must not be lost).
//
// The protocol declares channel 0 (reliable) for movement, targeting, skill use, respawn,
// the coupon and the unlock, and channel 1 for the rest. The sender's rule is the last
// column: every command here is a one-shot action that changes the player's state (a
// trade step, a guild or party change, an inventory move, an enhancement, a purchase), so
// the client sends each one on the reliable channel 0; a lost one would be an action that
// silently never happened. The server's calls go reliably too: the guild and party syncs
// carry state the client keeps, the result calls answer one action each, and the effect
// calls (warp, use, drop sounds) come once per action, so none is frequent enough for the
// acknowledgements to matter. The server accepts every command on either channel: the
// channel is not part of the bytes. Readers check only that a server runs and that the
// arguments read exactly; every value check belongs to the command's body.
#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "engine/net/RemoteCalls.hpp"
#include "player/IPlayerRemotes.hpp"
#include "player/Player.hpp"

namespace zarvo::player_wire {

using engine::net::Delivery;
using engine::net::Remote;
using engine::net::RemoteKind;

// clang-format off
inline constexpr Remote<&Player::CmdRespawn> kCmdRespawn{RemoteKind::Command, 0xd142f6a7, "CmdRespawn", 0};
inline constexpr Remote<&Player::CmdCancelAction> kCmdCancelAction{RemoteKind::Command, 0x8bbb4331, "CmdCancelAction", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdNavigateDestination> kCmdNavigateDestination{RemoteKind::Command, 0x5c7828dc, "CmdNavigateDestination", 0};
inline constexpr Remote<&Player::CmdNavigateVelocity> kCmdNavigateVelocity{RemoteKind::Command, 0xb8353acf, "CmdNavigateVelocity", 0};
inline constexpr Remote<&Player::CmdIncreaseStrength> kCmdIncreaseStrength{RemoteKind::Command, 0x6787e604, "CmdIncreaseStrength", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdIncreaseIntelligence> kCmdIncreaseIntelligence{RemoteKind::Command, 0x39bc7b02, "CmdIncreaseIntelligence", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTakeLootGold> kCmdTakeLootGold{RemoteKind::Command, 0x234336b0, "CmdTakeLootGold", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTakeLootItem> kCmdTakeLootItem{RemoteKind::Command, 0x23443163, "CmdTakeLootItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdBuyEquipItem> kCmdBuyEquipItem{RemoteKind::Command, 0x4496455e, "CmdBuyEquipItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdDropEquipmentItem> kCmdDropEquipmentItem{RemoteKind::Command, 0xe92af1d1, "CmdDropEquipmentItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdKanghwa> kCmdKanghwa{RemoteKind::Command, 0x57d982c2, "CmdKanghwa", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdJinhwa> kCmdJinhwa{RemoteKind::Command, 0x5c681664, "CmdJinhwa", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdSwapInventoryTrash> kCmdSwapInventoryTrash{RemoteKind::Command, 0x7ef6c4d0, "CmdSwapInventoryTrash", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdSwapTrashInventory> kCmdSwapTrashInventory{RemoteKind::Command, 0x1a48c698, "CmdSwapTrashInventory", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdSwapInventoryInventory> kCmdSwapInventoryInventory{RemoteKind::Command, 0x2a7c5ef4, "CmdSwapInventoryInventory", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdInventorySplit> kCmdInventorySplit{RemoteKind::Command, 0x5d2684bf, "CmdInventorySplit", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdInventoryMerge> kCmdInventoryMerge{RemoteKind::Command, 0x5ccd0ddd, "CmdInventoryMerge", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdUseInventoryItem> kCmdUseInventoryItem{RemoteKind::Command, 0xff5ceda9, "CmdUseInventoryItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdUseInventoryRingItem> kCmdUseInventoryRingItem{RemoteKind::Command, 0x769bf8f9, "CmdUseInventoryRingItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdSetKanhwaDamage> kCmdSetKanhwaDamage{RemoteKind::Command, 0xd48f1c6a, "CmdSetKanhwaDamage", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdSwapInventoryEquip> kCmdSwapInventoryEquip{RemoteKind::Command, 0x7e2339c8, "CmdSwapInventoryEquip", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdUseSkill> kCmdUseSkill{RemoteKind::Command, 0x59de776b, "CmdUseSkill", 0};
inline constexpr Remote<&Player::CmdUpgradeSkill> kCmdUpgradeSkill{RemoteKind::Command, 0xc7721f76, "CmdUpgradeSkill", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdAcceptQuest> kCmdAcceptQuest{RemoteKind::Command, 0x804faab9, "CmdAcceptQuest", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdCompleteQuest> kCmdCompleteQuest{RemoteKind::Command, 0xec50a168, "CmdCompleteQuest", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdNpcBuyItem> kCmdNpcBuyItem{RemoteKind::Command, 0xb024cab9, "CmdNpcBuyItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdNpcSellItem> kCmdNpcSellItem{RemoteKind::Command, 0xd7afb585, "CmdNpcSellItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdSelfSellItem> kCmdSelfSellItem{RemoteKind::Command, 0xb84ddad2, "CmdSelfSellItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPlayerDropItem> kCmdPlayerDropItem{RemoteKind::Command, 0x6c029644, "CmdPlayerDropItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdNpcTeleport> kCmdNpcTeleport{RemoteKind::Command, 0x3f3fe72b, "CmdNpcTeleport", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdNpcTeleportExt> kCmdNpcTeleportExt{RemoteKind::Command, 0x6d7756f6, "CmdNpcTeleportExt", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTownPortal> kCmdTownPortal{RemoteKind::Command, 0xcb251bbf, "CmdTownPortal", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeRequestSend> kCmdTradeRequestSend{RemoteKind::Command, 0x44051c14, "CmdTradeRequestSend", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeRequestAccept> kCmdTradeRequestAccept{RemoteKind::Command, 0x38560e94, "CmdTradeRequestAccept", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeRequestDecline> kCmdTradeRequestDecline{RemoteKind::Command, 0x748b3aea, "CmdTradeRequestDecline", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeCancel> kCmdTradeCancel{RemoteKind::Command, 0xb488c2fd, "CmdTradeCancel", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeOfferLock> kCmdTradeOfferLock{RemoteKind::Command, 0x4e983e44, "CmdTradeOfferLock", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeOfferGold> kCmdTradeOfferGold{RemoteKind::Command, 0x4e95f979, "CmdTradeOfferGold", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeOfferItem> kCmdTradeOfferItem{RemoteKind::Command, 0x4e96f42c, "CmdTradeOfferItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeOfferItemClear> kCmdTradeOfferItemClear{RemoteKind::Command, 0x0c998d81, "CmdTradeOfferItemClear", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTradeOfferAccept> kCmdTradeOfferAccept{RemoteKind::Command, 0xf6134be1, "CmdTradeOfferAccept", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdCraft> kCmdCraft{RemoteKind::Command, 0x44acdf5f, "CmdCraft", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdEnterCoupon> kCmdEnterCoupon{RemoteKind::Command, 0x436b9b1d, "CmdEnterCoupon", 0};
inline constexpr Remote<&Player::CmdUnlockItem> kCmdUnlockItem{RemoteKind::Command, 0x09847e98, "CmdUnlockItem", 0};
inline constexpr Remote<&Player::CmdGuildInviteTarget> kCmdGuildInviteTarget{RemoteKind::Command, 0x7cca344c, "CmdGuildInviteTarget", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdGuildInviteAccept> kCmdGuildInviteAccept{RemoteKind::Command, 0x5c7377c3, "CmdGuildInviteAccept", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdGuildInviteDecline> kCmdGuildInviteDecline{RemoteKind::Command, 0xd41af79b, "CmdGuildInviteDecline", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdGuildKick> kCmdGuildKick{RemoteKind::Command, 0x93c67e98, "CmdGuildKick", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdGuildPromote> kCmdGuildPromote{RemoteKind::Command, 0xe08c522e, "CmdGuildPromote", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdGuildDemote> kCmdGuildDemote{RemoteKind::Command, 0xaffb9766, "CmdGuildDemote", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdSetGuildNotice> kCmdSetGuildNotice{RemoteKind::Command, 0x3607708a, "CmdSetGuildNotice", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdTerminateGuild> kCmdTerminateGuild{RemoteKind::Command, 0x911c5bb3, "CmdTerminateGuild", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdCreateGuild> kCmdCreateGuild{RemoteKind::Command, 0x3cde3a56, "CmdCreateGuild", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdLeaveGuild> kCmdLeaveGuild{RemoteKind::Command, 0x39a8899d, "CmdLeaveGuild", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPartyInvite> kCmdPartyInvite{RemoteKind::Command, 0xaba8438e, "CmdPartyInvite", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPartyInviteAccept> kCmdPartyInviteAccept{RemoteKind::Command, 0x5b6b8236, "CmdPartyInviteAccept", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPartyInviteDecline> kCmdPartyInviteDecline{RemoteKind::Command, 0xb4243b88, "CmdPartyInviteDecline", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPartyKick> kCmdPartyKick{RemoteKind::Command, 0x977dac0b, "CmdPartyKick", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPartyLeave> kCmdPartyLeave{RemoteKind::Command, 0x58441592, "CmdPartyLeave", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPartyDismiss> kCmdPartyDismiss{RemoteKind::Command, 0xb8302ea5, "CmdPartyDismiss", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPartySetExperienceShare> kCmdPartySetExperienceShare{RemoteKind::Command, 0x10d038d8, "CmdPartySetExperienceShare", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPartySetGoldShare> kCmdPartySetGoldShare{RemoteKind::Command, 0x786829e2, "CmdPartySetGoldShare", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPetSetAutoAttack> kCmdPetSetAutoAttack{RemoteKind::Command, 0x2b531d5b, "CmdPetSetAutoAttack", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPetSetDefendOwner> kCmdPetSetDefendOwner{RemoteKind::Command, 0xbdc96599, "CmdPetSetDefendOwner", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdPetUnsummon> kCmdPetUnsummon{RemoteKind::Command, 0x133810f8, "CmdPetUnsummon", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdNpcRevivePet> kCmdNpcRevivePet{RemoteKind::Command, 0x9855538a, "CmdNpcRevivePet", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdMapTeleport> kCmdMapTeleport{RemoteKind::Command, 0xe18736a6, "CmdMapTeleport", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdSetTarget> kCmdSetTarget{RemoteKind::Command, 0x25c08e52, "CmdSetTarget", 0};
inline constexpr Remote<&Player::CmdClearTarget> kCmdClearTarget{RemoteKind::Command, 0xfdc3b83d, "CmdClearTarget", 0};
inline constexpr Remote<&Player::CmdDecreseKanghwaStone> kCmdDecreseKanghwaStone{RemoteKind::Command, 0x34235448, "CmdDecreseKanghwaStone", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdDecreseInventoryMaterial> kCmdDecreseInventoryMaterial{RemoteKind::Command, 0x5c60a2fd, "CmdDecreseInventoryMaterial", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdUseInventoryHealthPotion> kCmdUseInventoryHealthPotion{RemoteKind::Command, 0x17317fa5, "CmdUseInventoryHealthPotion", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdUseInventoryManaPotion> kCmdUseInventoryManaPotion{RemoteKind::Command, 0xa63bd4d0, "CmdUseInventoryManaPotion", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdItemmallBuyItem> kCmdItemmallBuyItem{RemoteKind::Command, 0xf4473391, "CmdItemmallBuyItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::CmdItemMallBuyGold> kCmdItemMallBuyGold{RemoteKind::Command, 0x57afe0be, "CmdItemMallBuyGold", 1, Delivery::Reliable};
// This system's own (the stable text hash of "Player::" and the name).
inline constexpr Remote<&Player::CmdRedeemStorePurchase> kCmdRedeemStorePurchase{RemoteKind::Command, 0x09ebb264, "CmdRedeemStorePurchase", 0};

inline constexpr Remote<&Player::RpcUsedItem> kRpcUsedItem{RemoteKind::ClientCall, 0x57aea8a7, "RpcUsedItem", 1, Delivery::Reliable};

inline constexpr Remote<&Player::TargetGuildSync> kTargetGuildSync{RemoteKind::TargetCall, 0x170ff63e, "TargetGuildSync", 1, Delivery::Reliable};
inline constexpr Remote<&Player::TargetPartySync> kTargetPartySync{RemoteKind::TargetCall, 0x1ac723b1, "TargetPartySync", 1, Delivery::Reliable};
inline constexpr Remote<&Player::TargetWarpEffect> kTargetWarpEffect{RemoteKind::TargetCall, 0xc0cd7729, "TargetWarpEffect", 1, Delivery::Reliable};
inline constexpr Remote<&Player::TargetItemBuyResult> kTargetItemBuyResult{RemoteKind::TargetCall, 0xe6f57580, "TargetItemBuyResult", 1, Delivery::Reliable};
inline constexpr Remote<&Player::TargetKangwhaResult> kTargetKangwhaResult{RemoteKind::TargetCall, 0x2a44044e, "TargetKangwhaResult", 1, Delivery::Reliable};
inline constexpr Remote<&Player::TargetJinwhaResult> kTargetJinwhaResult{RemoteKind::TargetCall, 0x4c562aae, "TargetJinwhaResult", 1, Delivery::Reliable};
inline constexpr Remote<&Player::TargetDropItem> kTargetDropItem{RemoteKind::TargetCall, 0x2c8fcf92, "TargetDropItem", 1, Delivery::Reliable};
inline constexpr Remote<&Player::TargetCatchDropItem> kTargetCatchDropItem{RemoteKind::TargetCall, 0xcc03cb8d, "TargetCatchDropItem", 1, Delivery::Reliable};
// This system's own, as its command above.
inline constexpr Remote<&Player::TargetStorePurchaseResult> kTargetStorePurchaseResult{RemoteKind::TargetCall, 0x285f3e36, "TargetStorePurchaseResult", 0};
// clang-format on

// The lists the class declares, in registration order.
struct ListInfo {
    std::string_view name;
    std::uint32_t hash;
};
inline constexpr std::array<ListInfo, 3> kLists{{{"equipment", Player::kEquipmentHash},
                                                 {"quests", Player::kQuestsHash},
                                                 {"tradeOfferItems", Player::kTradeOfferItemsHash}}};
inline constexpr std::string_view kClassName = "Player";

// One line of the table as registered, for walking the whole table in order.
struct WireEntry {
    RemoteKind kind;
    std::uint32_t hash;
    std::string_view name;
    std::uint8_t channel;  // as the protocol declares it
    Delivery delivery;
    // The encodings of the arguments that travel, in order ("int, text"; empty for none):
    // int, unsigned, long (packed), float, bool, text, vector2, vector3, object (a packed
    // net id), the records Item, ItemSlot, Guild and Party, and T[] for an array of T.
    std::string_view arguments;
    constexpr std::uint8_t SendChannel() const { return engine::net::SendingChannel(channel, delivery); }
};
// The 76 commands, RpcUsedItem and the nine targeted calls, in registration order.
inline constexpr std::size_t kCommandCount = 76;
const std::array<WireEntry, 86>& Table();

// Every declaration of the table, in registration order, as one pack: `f` is called with
// each typed Remote (so its argument types are known where it is called).
template <class F>
void ForEachRemote(F&& f) {
    // clang-format off
    std::apply([&](const auto&... remote) { (f(remote), ...); }, std::tie(
        kCmdRespawn, kCmdCancelAction, kCmdNavigateDestination, kCmdNavigateVelocity,
        kCmdIncreaseStrength, kCmdIncreaseIntelligence, kCmdTakeLootGold, kCmdTakeLootItem,
        kCmdBuyEquipItem, kCmdDropEquipmentItem, kCmdKanghwa, kCmdJinhwa,
        kCmdSwapInventoryTrash, kCmdSwapTrashInventory, kCmdSwapInventoryInventory, kCmdInventorySplit,
        kCmdInventoryMerge, kCmdUseInventoryItem, kCmdUseInventoryRingItem, kCmdSetKanhwaDamage,
        kCmdSwapInventoryEquip, kCmdUseSkill, kCmdUpgradeSkill, kCmdAcceptQuest,
        kCmdCompleteQuest, kCmdNpcBuyItem, kCmdNpcSellItem, kCmdSelfSellItem,
        kCmdPlayerDropItem, kCmdNpcTeleport, kCmdNpcTeleportExt, kCmdTownPortal,
        kCmdTradeRequestSend, kCmdTradeRequestAccept, kCmdTradeRequestDecline, kCmdTradeCancel,
        kCmdTradeOfferLock, kCmdTradeOfferGold, kCmdTradeOfferItem, kCmdTradeOfferItemClear,
        kCmdTradeOfferAccept, kCmdCraft, kCmdEnterCoupon, kCmdUnlockItem,
        kCmdGuildInviteTarget, kCmdGuildInviteAccept, kCmdGuildInviteDecline, kCmdGuildKick,
        kCmdGuildPromote, kCmdGuildDemote, kCmdSetGuildNotice, kCmdTerminateGuild,
        kCmdCreateGuild, kCmdLeaveGuild, kCmdPartyInvite, kCmdPartyInviteAccept,
        kCmdPartyInviteDecline, kCmdPartyKick, kCmdPartyLeave, kCmdPartyDismiss,
        kCmdPartySetExperienceShare, kCmdPartySetGoldShare, kCmdPetSetAutoAttack, kCmdPetSetDefendOwner,
        kCmdPetUnsummon, kCmdNpcRevivePet, kCmdMapTeleport, kCmdSetTarget,
        kCmdClearTarget, kCmdDecreseKanghwaStone, kCmdDecreseInventoryMaterial, kCmdUseInventoryHealthPotion,
        kCmdUseInventoryManaPotion, kCmdItemmallBuyItem, kCmdItemMallBuyGold, kCmdRedeemStorePurchase,
        kRpcUsedItem,
        kTargetGuildSync, kTargetPartySync, kTargetWarpEffect, kTargetItemBuyResult,
        kTargetKangwhaResult, kTargetJinwhaResult, kTargetDropItem, kTargetCatchDropItem,
        kTargetStorePurchaseResult));
    // clang-format on
}


}  // namespace zarvo::player_wire

namespace zarvo {

// Registers the receiving side of every line of the player's table with the layer's
// remote registry, in the table's order.
void RegisterPlayerRemotes();

// The player's calls to clients over the table: RpcUsedItem to every observer, the
// targeted calls to the connection that owns the player (nothing, with a warning, for a
// player that no connection owns). Install it in PlayerServices while the layer runs.
class LayerPlayerRemotes final : public IPlayerRemotes {
public:
    void RpcUsedItem(Player& player, const Item& item) override;
    void TargetGuildSync(Player& player, const Guild& guild) override;
    void TargetPartySync(Player& player, const Party& party) override;
    void TargetWarpEffect(Player& player) override;
    void TargetItemBuyResult(Player& player, bool bResult) override;
    void TargetKangwhaResult(Player& player, bool bResult) override;
    void TargetJinwhaResult(Player& player, bool bResult) override;
    void TargetDropItem(Player& player) override;
    void TargetCatchDropItem(Player& player) override;
    void TargetStorePurchaseResult(Player& player, const std::string& transactionId, std::int32_t outcome,
                                   const std::vector<std::int32_t>& granted) override;
};

}  // namespace zarvo
