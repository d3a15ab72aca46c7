#pragma once
// What the map's network manager needs of the player side: build the player object of an
// admitted connection, save it, and let it go. The manager owns the connection rules (a
// connection has at most one player, only admitted connections get one) and the layer
// work (spawn with the connection as owner, proximity, destroy); the player side owns the
// character (which one the account selected, load, save, one live copy per character).
//
// All calls run on the map server's main loop. A call that throws is logged by the manager,
// which then goes on as if it had returned nothing.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/Vector2.hpp"

namespace engine {
class GameObject;
}

namespace zarvo {

class IMapPlayers {
public:
    virtual ~IMapPlayers() = default;
    // Builds the player object of the character the account selected, not yet spawned (it
    // carries a NetworkIdentity), and hands it to `done` on the main loop, now or later (a
    // load from the database finishes later); `done` gets none and one of the refusal texts
    // below (the details logged) when the account has no character to play here. `done`
    // runs exactly once; the manager destroys an object whose connection went meanwhile.
    // `connection` is the game connection's id.
    using Created = std::function<void(engine::GameObject*, std::string_view refusal)>;
    // Why no player was built, as the client is told.
    static constexpr std::string_view kNoCharacter = "No character selected";
    static constexpr std::string_view kOnAnotherMap = "Character is on another map";
    static constexpr std::string_view kAlreadyPlaying = "Character is already playing on this map";
    static constexpr std::string_view kLoadFailed = "Character could not be loaded";
    virtual void CreatePlayer(const std::string& account, std::uint32_t connection, std::int32_t playerControllerId,
                              Created done) = 0;
    // The connection's player leaves (its connection closed): save it offline. The manager
    // destroys the object afterwards.
    virtual void SavePlayer(engine::GameObject& player, bool online) = 0;
    // Every player present, online, in one go (the quit).
    virtual void SaveAll() = 0;
    // These players, online, in one group save (a slice of the autosave).
    virtual void SaveGroup(std::span<engine::GameObject* const> players) = 0;
    // Travel: moves the player within this map (its navigation agent warps).
    virtual void Warp(engine::GameObject& player, engine::Vector2 position) = 0;
    // Travel to another map, before the master is asked: records the target on the player
    // and saves it online, so that the next map server finds the character there; `done`
    // runs once, on the main loop, with whether that save committed. Until CancelTravel
    // every save of the player stores the target.
    using Saved = std::function<void(bool committed)>;
    virtual void SaveTravel(engine::GameObject& player, const std::string& map, engine::Vector2 position,
                            Saved done) = 0;
    // The travel will not happen: the player stays on this map, and is saved online so.
    virtual void CancelTravel(engine::GameObject& player) = 0;
};

}  // namespace zarvo
