/*
 * Trades the pending zone access for a room connection: Start sends the request, and the answer
 * either goes to RoomConnector or ends in Fail, as does a missing connection.
 */
#include "samples/worlddemo/WorldDemoLoadingScene.hpp"

#include "framework/client/RoomConnector.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "samples/starters/StarterSteps.hpp"
#include "samples/worlddemo/WorldDemoOpCodes.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo::worlddemo {

void WorldDemoLoadingScene::Start() {
    if (!FailureScene.IsSet()) Logs::Error("Failure scene is not set");
    const auto connection = ScreenServices::Connection();
    if (!connection || !connection->IsConnected()) return Fail();
    SendWorldDemoRequest<WorldDemoOpCodes::GetCurrentZoneAccess>(
        *connection, NoBody{}, Guarded([this](const WorldDemoAnswer<WorldDemoOpCodes::GetCurrentZoneAccess>& answer) {
            // A Success whose body did not decode arrives here with status Error and a "Malformed
            // answer" text, so it takes this branch too; past it the body is present and can be
            // dereferenced.
            if (answer.status != ResponseStatus::Success || !answer.body) {
                Logs::Warn("Teleport request failed. Reason: " + answer.text +
                           ".This might be intentional(when quitting a game)");
                return Fail();
            }
            // Set before Connect, so that the flag is in place for whatever the connector starts.
            Kel::Client().Rooms.ForceClientMode = true;
            RoomConnector::Connect(*answer.body);
        }));
}

void WorldDemoLoadingScene::Fail() {
    if (FailureScene.IsSet()) StarterSteps::LoadScene(FailureScene);
}

}  // namespace zarvo::worlddemo
