// Trading between two players on the map server: invitations, offers of up to six
// inventory slots and an amount of gold, lock and accept, and the exchange in one step.
//
// Each unit of gold and each item exists exactly once through a trade: the exchange runs
// only between two players who name each other and are both trading, only when both offers
// are still exactly what was locked, and only after the room on both sides is known; it is
// computed on copies of both inventories and committed whole, or not at all.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "player/items/PlayerItems.hpp"
#include "player/social/Trading.hpp"
#include "world/items/ScriptableItem.hpp"

namespace zarvo {
namespace {

bool InTrade(const Player& p) { return p.state() == Trading::kTrading; }

bool ValidInventoryIndex(const Player& p, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < p.inventory().size();
}

bool ValidOfferIndex(const Player& p, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < p.tradeOfferItems().size();
}

// The offered entries with their slots as they are now, in entry order; none when an entry
// names no valid, non-empty slot.
std::optional<std::vector<TradeState::OfferedSlot>> CurrentOffer(const Player& p) {
    std::vector<TradeState::OfferedSlot> offer;
    for (std::int32_t index : p.tradeOfferItems()) {
        if (index == -1) continue;
        if (!ValidInventoryIndex(p, index)) return std::nullopt;
        const ItemSlot& slot = p.inventory()[static_cast<std::size_t>(index)];
        if (slot.IsEmpty()) return std::nullopt;
        offer.push_back({index, slot});
    }
    return offer;
}

void EndTradeRequests(Player& a, Player& b) {
    a.setTradeRequestFrom("");
    b.setTradeRequestFrom("");
}

// Moves A's offer into B's empty slots and B's into A's, on copies; none when a side's
// slots do not all find room (then nothing may move).
struct Exchanged {
    std::vector<ItemSlot> a, b;
};
std::optional<Exchanged> ExchangeSlots(const Player& a, const Player& b) {
    Exchanged out{a.inventory(), b.inventory()};
    std::vector<ItemSlot> fromA, fromB;
    auto take = [](const Player& p, std::vector<ItemSlot>& slots, std::vector<ItemSlot>& queue) {
        for (std::int32_t index : p.tradeOfferItems()) {
            if (index == -1) continue;
            ItemSlot& slot = slots[static_cast<std::size_t>(index)];
            queue.push_back(slot);
            slot = ItemSlot{};
        }
    };
    take(a, out.a, fromA);
    take(b, out.b, fromB);
    // Whole slots: a received stack takes an empty slot and is not merged into a stack.
    auto give = [](std::vector<ItemSlot>& slots, std::vector<ItemSlot>& queue) {
        std::size_t next = 0;
        for (ItemSlot& slot : slots)
            if (next < queue.size() && slot.IsEmpty()) slot = queue[next++];
        return next == queue.size();
    };
    if (!give(out.a, fromB) || !give(out.b, fromA)) return std::nullopt;
    return out;
}

void Commit(Player& p, const std::vector<ItemSlot>& slots) {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!(p.inventory()[i] == slots[i])) p.InventorySet(i, slots[i]);
}

bool SumFits(std::int64_t a, std::int64_t b) { return b <= 0 || a <= std::numeric_limits<std::int64_t>::max() - b; }

}  // namespace

// ---- rules ------------------------------------------------------------------------------

Player* Trading::FindPartner(const Player& player) {
    if (player.tradeRequestFrom().empty()) return nullptr;
    return Player::FindOnline(player.tradeRequestFrom());
}

bool Trading::CanStartTrade(const Player& player) { return player.health() > 0 && !InTrade(player); }

bool Trading::CanStartTradeWith(const Player& player, const Entity* other) {
    const auto* partner = dynamic_cast<const Player*>(other);
    return partner && partner != &player && !partner->IsDestroyed() && CanStartTrade(player) &&
           CanStartTrade(*partner) && Entity::ClosestDistance(player, *partner) <= player.interactionRange;
}

bool Trading::TradeStarted(const Player& player) {
    const Player* partner = FindPartner(player);
    return partner && partner != &player && partner->tradeRequestFrom() == player.Owner().Name();
}

bool Trading::TradeDone(const Player& player) {
    if (!InTrade(player)) return false;
    const Player* partner = FindPartner(player);
    return !partner || partner->tradeRequestFrom() != player.Owner().Name() || !InTrade(*partner);
}

void Trading::Cleanup(Player& player) {
    player.setTradeOfferGold(0);
    for (std::size_t i = 0; i < player.tradeOfferItems().size(); ++i) player.TradeOfferItemsSet(i, -1);
    player.setTradeStatus(TradeStatus::Free);
    player.setTradeRequestFrom("");
    player.tradeState = {};
}

bool Trading::OfferStillValid(const Player& player) {
    if (player.gold() < player.tradeOfferGold() || player.tradeOfferGold() < 0) return false;
    const auto offer = CurrentOffer(player);
    const auto& locked = player.tradeState.lockedOffer;
    return offer && player.tradeState.locked && locked && *offer == *locked;
}

std::int32_t Trading::OfferedSlotCount(const Player& player) {
    const auto& items = player.tradeOfferItems();
    return static_cast<std::int32_t>(std::count_if(items.begin(), items.end(), [](std::int32_t i) { return i != -1; }));
}

std::int32_t Trading::SlotsNeeded(const Player& player, const Player& partner) {
    return std::max(OfferedSlotCount(partner) - OfferedSlotCount(player), 0);
}

// ---- commands -----------------------------------------------------------------------------

void Player::CmdTradeRequestSend() {
    auto* other = dynamic_cast<Player*>(target());
    if (!Trading::CanStartTradeWith(*this, other)) return;
    other->setTradeRequestFrom(Owner().Name());
    Logs::Info(Owner().Name() + " invited " + other->Owner().Name() + " to trade");
}

void Player::CmdTradeRequestAccept() {
    Player* inviter = Trading::FindPartner(*this);
    if (!inviter || !Trading::CanStartTradeWith(*this, inviter)) return;
    inviter->setTradeRequestFrom(Owner().Name());
    Logs::Info(Owner().Name() + " accepted " + inviter->Owner().Name() + "'s trade request");
}

void Player::CmdTradeRequestDecline() { setTradeRequestFrom(""); }

void Player::CmdTradeCancel() {
    if (!InTrade(*this)) return;
    if (Player* partner = Trading::FindPartner(*this); partner && partner->tradeRequestFrom() == Owner().Name())
        partner->setTradeRequestFrom("");
    setTradeRequestFrom("");
}

void Player::CmdTradeOfferLock() {
    if (!InTrade(*this)) return;
    // The first lock fixes what the partner is offered; a lock again after an accept keeps it.
    if (!tradeState.locked) {
        tradeState.lockedOffer = CurrentOffer(*this);
        tradeState.locked = true;
    }
    setTradeStatus(TradeStatus::Locked);
}

void Player::CmdTradeOfferGold(std::int64_t amount) {
    if (!InTrade(*this) || tradeStatus() != TradeStatus::Free || amount < 0 || amount > gold()) return;
    setTradeOfferGold(amount);
}

void Player::CmdTradeOfferItem(std::int32_t inventoryIndex, std::int32_t offerIndex) {
    if (!InTrade(*this) || tradeStatus() != TradeStatus::Free || !ValidOfferIndex(*this, offerIndex) ||
        !ValidInventoryIndex(*this, inventoryIndex))
        return;
    const auto& offer = tradeOfferItems();
    if (std::find(offer.begin(), offer.end(), inventoryIndex) != offer.end()) return;
    const ItemSlot& slot = inventory()[static_cast<std::size_t>(inventoryIndex)];
    if (slot.IsEmpty() || !slot.item.tradable() || PlayerItems::PetOut(slot.item)) return;
    TradeOfferItemsSet(static_cast<std::size_t>(offerIndex), inventoryIndex);
}

void Player::CmdTradeOfferItemClear(std::int32_t offerIndex) {
    if (!InTrade(*this) || tradeStatus() != TradeStatus::Free || !ValidOfferIndex(*this, offerIndex)) return;
    TradeOfferItemsSet(static_cast<std::size_t>(offerIndex), -1);
}

void Player::CmdTradeOfferAccept() {
    if (!InTrade(*this) || tradeStatus() != TradeStatus::Locked) return;
    auto* other = dynamic_cast<Player*>(target());
    if (!other || other == this) return;
    const std::string& self = Owner().Name();
    switch (other->tradeStatus()) {
        case TradeStatus::Free:
            return;
        case TradeStatus::Locked:
            setTradeStatus(TradeStatus::Accepted);
            Logs::Info("first accept by " + self);
            return;
        case TradeStatus::Accepted:
            break;
    }
    setTradeStatus(TradeStatus::Accepted);
    Logs::Info("second accept by " + self);

    // Only partners who name each other and both trade exchange anything.
    Player& a = *this;
    Player& b = *other;
    if (Trading::FindPartner(a) != &b || Trading::FindPartner(b) != &a || !InTrade(b)) {
        EndTradeRequests(a, b);
        return;
    }
    if (!Trading::OfferStillValid(a) || !Trading::OfferStillValid(b)) {
        Logs::Info("trade canceled (invalid offer)");
        EndTradeRequests(a, b);
        return;
    }
    const bool room = std::count_if(a.inventory().begin(), a.inventory().end(), [](auto& s) { return s.IsEmpty(); }) >=
                          Trading::SlotsNeeded(a, b) &&
                      std::count_if(b.inventory().begin(), b.inventory().end(), [](auto& s) { return s.IsEmpty(); }) >=
                          Trading::SlotsNeeded(b, a);
    if (room) {
        const std::int64_t goldA = a.gold() - a.tradeOfferGold(), goldB = b.gold() - b.tradeOfferGold();
        const auto slots = ExchangeSlots(a, b);
        if (!slots || !SumFits(goldA, b.tradeOfferGold()) || !SumFits(goldB, a.tradeOfferGold())) {
            Logs::Warn("item trade problem");  // nothing has moved
        } else {
            Commit(a, slots->a);
            Commit(b, slots->b);
            a.setGold(goldA + b.tradeOfferGold());
            b.setGold(goldB + a.tradeOfferGold());
            if (ITradeSaves* saves = PlayerServices::Current().tradeSaves) saves->SaveTraded(a, b);
        }
    }
    // Both state machines end the trade at their next update and clean up the offers.
    EndTradeRequests(a, b);
}

}  // namespace zarvo
