#pragma once
// The player's calls to clients, as the player's bodies send them on the map server: the
// client call to every observer and the targeted calls to the player's own client. The
// replication layer implements it with the player's wire table; without one installed
// nothing is sent. Main loop only.
#include <cstdint>
#include <string>
#include <vector>

#include "world/items/Item.hpp"
#include "world/social/Guild.hpp"
#include "world/social/Party.hpp"

namespace zarvo {

class Player;

class IPlayerRemotes {
public:
    virtual ~IPlayerRemotes() = default;
    virtual void RpcUsedItem(Player& player, const Item& item) = 0;
    virtual void TargetGuildSync(Player& player, const Guild& guild) = 0;
    virtual void TargetPartySync(Player& player, const Party& party) = 0;
    virtual void TargetWarpEffect(Player& player) = 0;
    virtual void TargetItemBuyResult(Player& player, bool bResult) = 0;
    virtual void TargetKangwhaResult(Player& player, bool bResult) = 0;
    virtual void TargetJinwhaResult(Player& player, bool bResult) = 0;
    virtual void TargetDropItem(Player& player) = 0;
    virtual void TargetCatchDropItem(Player& player) = 0;
    virtual void TargetStorePurchaseResult(Player& player, const std::string& transactionId, std::int32_t outcome,
                                           const std::vector<std::int32_t>& granted) = 0;
};

}  // namespace zarvo
