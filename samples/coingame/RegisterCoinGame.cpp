/*
 * Fills the component registry with the coin game's types, each under a string name together with
 * the fields that can be set by name. One function holds the whole list; each chain starts with
 * Register for a type and adds fields to the builder that call returns. The fields are given as
 * member pointers, except the player's colour, which goes through a setter. The two network
 * managers share a helper for the fields they have in common.
 */
#include "samples/coingame/RegisterCoinGame.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "samples/coingame/MiniCoin.hpp"
#include "samples/coingame/MiniGameUi.hpp"
#include "samples/coingame/MiniNetworkManager.hpp"
#include "samples/coingame/MiniNetworkTransform.hpp"
#include "samples/coingame/MiniPlayerController.hpp"
#include "samples/coingame/NetworkManagerSample.hpp"
#include "framework/rooms/VantricGameRoom.hpp"

namespace zarvo {

void RegisterCoinGameComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<MiniPlayerController>("MiniPlayerController")
        .Field("_yDeathValue", &MiniPlayerController::_yDeathValue)
        .Field("_rotationMaxVelocity", &MiniPlayerController::_rotationMaxVelocity)
        .Field("_fallVelocityMax", &MiniPlayerController::_fallVelocityMax)
        .Field("_forwardMaxSpeed", &MiniPlayerController::_forwardMaxSpeed)
        .Field<engine::Vector3>("CurrentPlayerColor",
                                [](MiniPlayerController& p, engine::Vector3 v) {
                                    // The field is read as a three-part vector, so alpha is not
                                    // part of the value and is fixed at 1: {0.2, 0.5, 1} becomes
                                    // {0.2, 0.5, 1, 1}.
                                    p.CurrentPlayerColor = {v.x, v.y, v.z, 1};
                                })
        .Field("Direction", &MiniPlayerController::Direction)
        .Field("Shape", &MiniPlayerController::Shape)
        .Field("Weapon", &MiniPlayerController::Weapon)
        .Field("Flag", &MiniPlayerController::Flag)
        .Field("NameTemplate", &MiniPlayerController::NameTemplate)
        .Field("NameTransform", &MiniPlayerController::NameTransform);
    ComponentRegistry::Register<MiniCoin>("MiniCoin")
        .Field("_reapperDistance", &MiniCoin::_reapperDistance)
        .Field("Shape", &MiniCoin::Shape);
    ComponentRegistry::Register<MiniGameUi>("MiniGameUi")
        .Field("Coins", &MiniGameUi::Coins)
        .Field("AutoWalkBg", &MiniGameUi::AutoWalkBg)
        .Field("AutoWalkButton", &MiniGameUi::AutoWalkButton);
    ComponentRegistry::Register<MiniNetworkTransform>("MiniNetworkTransform")
        .Field("sendInterval", &MiniNetworkTransform::sendInterval);
    // Generic over the builder, since the two Register calls below are for different component
    // types. It hands the builder back so that a caller can chain fields of its own, as the
    // NetworkManagerSample line does with GameRoom.
    auto manager = [](auto builder) {
        builder.Field("playerTemplate", &MiniNetworkManager::playerTemplate)
            .Field("networkAddress", &MiniNetworkManager::networkAddress)
            .Field("networkPort", &MiniNetworkManager::networkPort);
        return builder;
    };
    manager(ComponentRegistry::Register<MiniNetworkManager>("MiniNetworkManager"));
    manager(ComponentRegistry::Register<NetworkManagerSample>("NetworkManagerSample"))
        .Field("GameRoom", &NetworkManagerSample::GameRoom);
}

}  // namespace zarvo
