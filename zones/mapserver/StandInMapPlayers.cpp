/*
 * Builds a placeholder player from the template and moves it on a warp, reporting a template that
 * cannot be made through the same callback as a success.
 */
#include "zones/mapserver/StandInMapPlayers.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/NetworkStartPosition.hpp"
#include "framework/logging/Logs.hpp"
#include "zones/mapserver/StandInMover.hpp"

namespace zarvo {

void StandInMapPlayers::CreatePlayer(const std::string& account, std::uint32_t, std::int32_t, Created done) {
    engine::Vector3 at;
    if (auto* start = engine::net::NetworkStartPosition::Next(engine::net::PlayerSpawnMethod::RoundRobin))
        at = start->Owner().Position();
    std::string error;
    engine::GameObject* object = engine::SceneReader::Instantiate(template_, at, error);
    if (!object) {
        Logs::Error("The stand-in player template " + template_ + " cannot be made: " + error);
        // The log gets the detailed error, while the caller only gets the general refusal text.
        return done(nullptr, kLoadFailed);
    }
    object->SetName(account);
    done(object, {});
}

void StandInMapPlayers::Warp(engine::GameObject& player, engine::Vector2 position) {
    // The target has only x and y, so the current z is kept.
    player.SetPosition({position.x, position.y, player.Position().z});
    // Without this bit, OnSerialize would leave the new position out of updates.
    if (auto* mover = player.GetComponent<StandInMover>()) mover->SetDirtyBits(StandInMover::PositionBit);
}

}  // namespace zarvo
