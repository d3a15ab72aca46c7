/*
 * Connects a map scene's players to the database, to travel, to chat and to the other services
 * they call. Installing first settles which character store to use, then builds the players and
 * services over it, publishes them as raw pointers in the process-wide PlayerServices, and finally
 * hands the players to the network manager. Destruction withdraws those pointers while the objects
 * behind them still exist. The small adapter classes translate the player's interfaces into calls
 * on the scene's room, chat components and start positions.
 */
#include "zones/MapPlayerSide.hpp"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/net/NetworkStartPosition.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "persistence/CharacterStore.hpp"
#include "persistence/CoinOrderStore.hpp"
#include "persistence/DatabaseGuildStore.hpp"
#include "persistence/DatabaseWorker.hpp"
#include "persistence/GameDatabaseFactory.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "replication/Chat.hpp"
#include "replication/PlayerRemotes.hpp"
#include "zones/MallGrants.hpp"
#include "zones/MapPlayers.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"
#include "zones/mapserver/GameMapRoom.hpp"

namespace zarvo {
namespace {

// Chooses between a move within this map and a request for another one. The callback is not called
// for Warped or Pending, so callers must act on the returned value as well.
class RoomTravel final : public IMapRoom {
public:
    Travel TeleportCharacterToAnotherMap(Player& player, const std::string& mapName, engine::Vector3 position,
                                         TravelDone done) override {
        if (mapName == engine::SceneManager::ActiveSceneName()) {
            if (GameMapNetworkManager* manager = GameMapNetworkManager::Singleton())
                manager->Players().Warp(player.Owner(), position.XY());
            return Travel::Warped;
        }
        GameMapRoom* room = GameMapRoom::Singleton();
        if (!room) {
            Logs::Error("No map room to ask for the travel of " + player.account + " to " + mapName);
            // The refusal is delivered before this method returns, so the caller must be ready for
            // its callback during the call itself.
            if (done) done(false);
            return Travel::Asked;
        }
        // Pending requests are keyed by account, not by character name; while one is open, a
        // second request is dropped together with its callback.
        if (room->pendingTeleportRequests.count(player.account) != 0) return Travel::Pending;
        bool isOldMap = false;
        room->TeleportCharacterToAnotherMap(player.account, mapName, position.XY(), isOldMap, std::move(done));
        return Travel::Asked;
    }
};

class ChatNotices final : public IPlayerChat {
public:
    void TargetMsgInfo(Player& player, const std::string& message) override {
        // A player object without a Chat component gets no line, and the message is dropped
        // silently.
        if (Chat* chat = player.Owner().GetComponent<Chat>()) chat->SendInfo(message);
    }
};

class SceneStartPositions final : public IStartPositions {
public:
    std::vector<engine::Vector3> StartPositions() const override {
        std::vector<engine::Vector3> positions;
        // The list is rebuilt at each call, so it follows the start positions that exist at that
        // moment.
        for (auto* start : engine::net::NetworkStartPosition::All()) positions.push_back(start->Owner().Position());
        return positions;
    }
};

// The present players of these names, in their order. The sender of a party or guild line
// is a member and so hears its own line.
std::vector<engine::GameObject*> Present(const std::vector<std::string>& names) {
    // Names without an online player here are skipped: for A, B and C with B on another map, the
    // result holds the objects of A and C.
    std::vector<engine::GameObject*> objects;
    auto& online = Player::onlinePlayers();
    for (const std::string& name : names)
        if (const auto it = online.find(name); it != online.end()) objects.push_back(&it->second->Owner());
    return objects;
}

class PlayerChatGroups final : public IChatGroups {
public:
    std::vector<engine::GameObject*> PartyMembers(const engine::GameObject& object) const override {
        const Player* player = object.GetComponent<Player>();
        // An object that is no player, or a player without a party, yields an empty list rather
        // than an error.
        if (!player || !player->party.members) return {};
        return Present(*player->party.members);
    }
    std::vector<engine::GameObject*> GuildMembers(const engine::GameObject& object) const override {
        const Player* player = object.GetComponent<Player>();
        if (!player || !player->guild.members) return {};
        // Guild members are records, unlike the party's plain names, so their names are collected
        // first for the same lookup.
        std::vector<std::string> names;
        for (const GuildMember& member : *player->guild.members) names.push_back(member.name);
        return Present(names);
    }
};

}  // namespace

// Holds the adapters whose addresses PlayerServices and Chat receive. It lives on the heap behind
// one pointer, so those addresses stay valid until this component is destroyed.
struct MapPlayerSide::Services {
    explicit Services(std::shared_ptr<DatabaseWorker> worker) : guilds(std::move(worker)) {}

    LayerPlayerRemotes remotes;
    RoomTravel travel;
    ChatNotices chat;
    CoinOrderStore coinOrders;
    DatabaseGuildStore guilds;
    SceneStartPositions starts;
    PlayerChatGroups groups;
};

MapPlayerSide::MapPlayerSide() = default;

// Defined here because the header only forward-declares Services and the other owned types, and
// destroying them through their unique pointers needs the complete types.
MapPlayerSide::~MapPlayerSide() = default;

void MapPlayerSide::Awake() {
    if (!installAtCreation || !Kel::Args().LoadScene) return;  // only a map server plays the characters
    Install();
}

bool MapPlayerSide::Install() {
    // A repeated call must not rebuild the objects, since the manager and PlayerServices hold raw
    // pointers to the first ones.
    if (installed_) return true;
    GameMapNetworkManager* manager = GameMapNetworkManager::Singleton();
    if (!manager) {
        Logs::Error("The map's player side needs the map's network manager");
        return false;
    }
    // Both a missing factory and a raised error leave the store null, which leads to the fallback
    // below; the error is logged, but it does not stop the installation.
    try {
        store_ = GameDatabaseFactory::Singleton() ? GameDatabaseFactory::ProcessCharacters() : nullptr;
    } catch (const std::exception& e) {
        Logs::Error(std::string("The process's character store cannot be used: ") + e.what());
    }
    if (!store_) {
        // This worker is kept as a member because it has to be stopped at destruction; with the
        // process's own store it stays null.
        ownWorker_ = std::make_shared<DatabaseWorker>();
        store_ = std::make_shared<CharacterStore>(ownWorker_);
    }
    players_ = std::make_unique<MapPlayers>(store_, engine::SceneManager::ActiveSceneName());
    // The guild store shares the character store's worker, so the store must be settled before the
    // services are built.
    services_ = std::make_unique<Services>(store_->Worker());
    RegisterPlayerRemotes();
    PlayerServices& current = PlayerServices::Current();
    current.remotes = &services_->remotes;
    current.mapRoom = &services_->travel;
    current.chat = &services_->chat;
    current.coinOrders = &services_->coinOrders;
    current.guilds = &services_->guilds;
    current.startPositions = &services_->starts;
    current.tradeSaves = players_.get();
    grants_ = std::make_unique<MallGrants>(store_);
    current.storeGrants = grants_.get();
    Chat::SetGroups(&services_->groups);
    // The manager gets the players only after the services are in place, so none of its players
    // can look for a service that is not yet set.
    manager->UsePlayers(players_.get());
    installed_ = true;
    return true;
}

void MapPlayerSide::OnDestroy() {
    // Without a completed installation there are no services to compare against, and the code
    // below would dereference a null pointer.
    if (!installed_) return;
    installed_ = false;
    if (GameMapNetworkManager* manager = GameMapNetworkManager::Singleton()) manager->UsePlayers(nullptr);
    PlayerServices& current = PlayerServices::Current();
    // Each pointer is cleared only while it still refers to this object's service, so one that
    // something else has installed since then stays in place.
    if (current.remotes == &services_->remotes) current.remotes = nullptr;
    if (current.mapRoom == &services_->travel) current.mapRoom = nullptr;
    if (current.chat == &services_->chat) current.chat = nullptr;
    if (current.coinOrders == &services_->coinOrders) current.coinOrders = nullptr;
    if (current.guilds == &services_->guilds) current.guilds = nullptr;
    if (current.startPositions == &services_->starts) current.startPositions = nullptr;
    if (current.tradeSaves == players_.get()) current.tradeSaves = nullptr;
    if (current.storeGrants == grants_.get()) current.storeGrants = nullptr;
    Chat::SetGroups(nullptr);
    // Only a worker created here is stopped; one that belongs to the process's store keeps running
    // for its other users.
    if (ownWorker_) ownWorker_->Stop();  // what was submitted is committed first
}

}  // namespace zarvo
