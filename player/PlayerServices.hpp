#pragma once
// The services the player calls outside its own folder, installed by the process that
// runs the player (the map server, a client, a test). Each may be none: a body whose
// service is missing logs that and does nothing. The installed objects must outlive their
// installation. Main loop only.
#include "player/ICoinOrders.hpp"
#include "player/IGuildStore.hpp"
#include "player/IMapRoom.hpp"
#include "player/IPlayerChat.hpp"
#include "player/IPlayerCommands.hpp"
#include "player/IPlayerItemViews.hpp"
#include "player/IPlayerRemotes.hpp"
#include "player/IPlayerUi.hpp"
#include "player/IStoreGrants.hpp"
#include "player/IStorePurchases.hpp"
#include "player/ITradeSaves.hpp"
#include "world/IStartPositions.hpp"

namespace zarvo {

struct PlayerServices {
    IPlayerRemotes* remotes = nullptr;
    IMapRoom* mapRoom = nullptr;
    IPlayerChat* chat = nullptr;
    IPlayerUi* ui = nullptr;
    ICoinOrders* coinOrders = nullptr;
    IGuildStore* guilds = nullptr;
    ITradeSaves* tradeSaves = nullptr;  // a completed trade's save
    IStoreGrants* storeGrants = nullptr;  // store purchases granted once each
    const IStartPositions* startPositions = nullptr;  // the start positions of this map
    IPlayerCommands* commands = nullptr;              // client side
    IPlayerItemViews* itemViews = nullptr;            // client side
    IStorePurchases* storePurchases = nullptr;        // client side: the mall

    // This process's services.
    static PlayerServices& Current();
};

}  // namespace zarvo
