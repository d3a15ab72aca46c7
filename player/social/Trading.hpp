#pragma once
// The rules of trading between two players that the trade commands, the server state
// machine and the client's trade panel share. A trade runs between two present players who
// name each other in `tradeRequestFrom` and are both in the state "TRADING"; the state
// machine enters "TRADING" on TradeStarted and leaves it through Cleanup on TradeDone (or a
// cancel, the partner's loss or death). Bodies in PlayerTrade.cpp, beside the commands.
// Main loop only.
#include <cstdint>

namespace zarvo {

class Entity;
class Player;

class Trading {
public:
    static constexpr const char* kTrading = "TRADING";

    // The present player named in the player's `tradeRequestFrom`, or none.
    static Player* FindPartner(const Player& player);
    // Alive and not trading.
    static bool CanStartTrade(const Player& player);
    // `other` is another player, both can trade, and their colliders are within the
    // player's interaction range.
    static bool CanStartTradeWith(const Player& player, const Entity* other);
    // The partner names this player back: the state machine enters "TRADING".
    static bool TradeStarted(const Player& player);
    // "TRADING" while the trade is over: no partner named, the partner gone, no longer
    // naming this player or no longer trading.
    static bool TradeDone(const Player& player);
    // Ends the player's side of a trade: no gold or slot offered, `Free`, no partner.
    static void Cleanup(Player& player);
    // The gold offered is held and every offered slot is as it was locked.
    static bool OfferStillValid(const Player& player);
    // The number of offer entries that are not -1.
    static std::int32_t OfferedSlotCount(const Player& player);
    // The empty slots the player needs to receive the partner's offer beyond those its own
    // offer frees: max(partner's count - own count, 0).
    static std::int32_t SlotsNeeded(const Player& player, const Player& partner);

    Trading() = delete;
};

}  // namespace zarvo
