/*
 * Requests access to a game room and spreads the result: it is remembered, given to the caller,
 * announced by an event and passed to a RoomConnector if there is one. The connector's static
 * Connect is defined here too and hands the access to the registered instance.
 */
#include "framework/client/KelRoomsClient.hpp"

#include <exception>
#include <utility>

#include "framework/client/RoomConnector.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"

namespace zarvo {

void RoomConnector::Connect(const RoomAccessPacket& access) {
    if (!instance_) {
        Logs::Error("Failed to connect to game server. No Game Connector was found in the scene");
        return;
    }
    // Stored before the call, so the access is already in place when ConnectToGame runs.
    accessData_ = access;
    instance_->ConnectToGame(access);
}

KelRoomsClient::KelRoomsClient(std::shared_ptr<IClientSocket> connection) : KelBaseClient(std::move(connection)) {}

void KelRoomsClient::GetAccess(std::int32_t roomId, RoomAccessCallback callback, const std::string& password,
                               const StringDictionary& properties) {
    GetAccess(roomId, std::move(callback), password, properties, Connection());
}

void KelRoomsClient::GetAccess(std::int32_t roomId, RoomAccessCallback callback, const std::string& password,
                               const StringDictionary& properties, const std::shared_ptr<IClientSocket>& connection) {
    // The callback must be set: it is called without a null test on each path.
    if (!connection || !connection->IsConnected()) return callback(std::nullopt, std::string("Not connected"));
    RoomAccessRequestPacket request;
    request.RoomId = roomId;
    request.Password = password;
    request.Properties = properties;
    connection->SendMessage(KelOpCodes::GetRoomAccess, request,
                            [this, callback = std::move(callback)](ResponseStatus status,
                                                                   const std::shared_ptr<IIncommingMessage>& response) {
                                // A success without a message counts as a failure, since there is
                                // no access to read.
                                if (status != ResponseStatus::Success || !response)
                                    return callback(std::nullopt,
                                                    response ? response->AsString("Unknown Error") : "Unknown Error");
                                RoomAccessPacket access;
                                try {
                                    response->Deserialize(access);
                                } catch (const std::exception& error) {
                                    // The details go to the log; the caller gets only the general
                                    // text.
                                    Logs::Error(std::string("Malformed room access: ") + error.what());
                                    return callback(std::nullopt, std::string("Unknown Error"));
                                }
                                // Remembered first, so both the callback and the event's
                                // subscribers already see the new value. The connection attempt
                                // comes last.
                                LastReceivedAccess = access;
                                callback(access, std::nullopt);
                                AccessReceived.Invoke(access);
                                // Having no connector is allowed here, and the test avoids the
                                // error that Connect would log.
                                if (RoomConnector::Instance()) RoomConnector::Connect(access);
                            });
}

// Records and announces an access obtained elsewhere. Unlike GetAccess it starts no connection.
void KelRoomsClient::TriggerAccessReceivedEvent(const RoomAccessPacket& access) {
    LastReceivedAccess = access;
    AccessReceived.Invoke(access);
}

}  // namespace zarvo
