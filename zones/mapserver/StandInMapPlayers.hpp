#pragma once
// The player side of a map server until the player character is installed: an admitted
// account gets a plain object of the stand-in template, named after the account, at the
// layer's next start position (the origin without one). Saving keeps nothing. Its client
// moves it with CmdMoveTo (StandInMover). Main loop only.
#include <string>

#include "zones/mapserver/IMapPlayers.hpp"

namespace zarvo {

class StandInMapPlayers final : public IMapPlayers {
public:
    explicit StandInMapPlayers(std::string objectTemplate) : template_(std::move(objectTemplate)) {}

    void CreatePlayer(const std::string& account, std::uint32_t connection, std::int32_t playerControllerId,
                      Created done) override;
    void SavePlayer(engine::GameObject&, bool) override {}
    void SaveAll() override {}
    void SaveGroup(std::span<engine::GameObject* const>) override {}
    void Warp(engine::GameObject& player, engine::Vector2 position) override;
    void SaveTravel(engine::GameObject&, const std::string&, engine::Vector2, Saved done) override { done(true); }
    void CancelTravel(engine::GameObject&) override {}

private:
    std::string template_;
};

}  // namespace zarvo
