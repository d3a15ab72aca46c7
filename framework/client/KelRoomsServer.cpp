/*
 * Turns each room operation into one message to the master and its answer into one callback. The
 * short overloads fill in Connection() and pass on to the full ones, which check the connection
 * first, then fill a packet and send it. localCreatedRooms_ ties the calls together: registration
 * hands it to the shared ModuleAnswers helper, DestroyRoom takes entries out once the master
 * agrees, and the two getters read it. Validating access, saving options and reporting a player
 * who left do not touch that table.
 */
#include "framework/client/KelRoomsServer.hpp"

#include <exception>
#include <utility>

#include "framework/client/ModuleAnswers.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/PlayerLeftRoomPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/SaveRoomOptionsPacket.hpp"

namespace zarvo {
namespace {

constexpr const char* kNotConnected = "Not connected";
// Handed to ModuleAnswers together with an answer, and given to the caller when a confirmed user
// cannot be read.
constexpr const char* kUnknownError = "Unknown Error";

bool Connected(const std::shared_ptr<IClientSocket>& connection) { return ModuleAnswers::CanSend(connection); }
std::string AnswerText(const std::shared_ptr<IIncommingMessage>& response) {
    return ModuleAnswers::Text(response, kUnknownError);
}

}  // namespace

KelRoomsServer::KelRoomsServer(std::shared_ptr<IClientSocket> connection) : KelBaseClient(std::move(connection)) {}

// Passes through the options overload, so a room registered this way carries default-constructed
// RoomOptions and uses the object's own connection.
void KelRoomsServer::RegisterRoom(RoomCreationCallback callback) { RegisterRoom(RoomOptions{}, std::move(callback)); }

void KelRoomsServer::RegisterRoom(const RoomOptions& options, RoomCreationCallback callback) {
    RegisterRoom(options, std::move(callback), Connection());
}

void KelRoomsServer::RegisterRoom(const RoomOptions& options, RoomCreationCallback callback,
                                  const std::shared_ptr<IClientSocket>& connection) {
    // Runs before RegisterRoom returns, so a caller must be ready for its callback at once. The
    // callback needs a target: calling an empty std::function throws std::bad_function_call.
    if (!Connected(connection)) return callback(nullptr, std::string(kNotConnected));
    // The table and the RoomRegistered event go along with the callback, so registration has no
    // answer handler of its own here.
    ModuleAnswers::RegisterController<RoomController>(*this, connection, KelOpCodes::RegisterRoom, options,
                                                      localCreatedRooms_, RoomRegistered, kUnknownError,
                                                      std::move(callback));
}

void KelRoomsServer::DestroyRoom(std::int32_t roomId, SuccessCallback callback) {
    DestroyRoom(roomId, std::move(callback), Connection());
}

void KelRoomsServer::DestroyRoom(std::int32_t roomId, SuccessCallback callback,
                                 const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(false, std::string(kNotConnected));
    connection->SendMessage(
        KelOpCodes::DestroyRoom, roomId,
        [this, roomId, callback = std::move(callback)](ResponseStatus status, const auto& response) {
            // A refusal leaves the table as it was, so the room can still be found and destroyed
            // later.
            if (status != ResponseStatus::Success) return callback(false, AnswerText(response));
            // Holds the controller after its entry is erased, so that RoomDestroyed can still hand
            // it out.
            ControllerPtr controller;
            if (auto it = localCreatedRooms_.find(roomId); it != localCreatedRooms_.end()) {
                controller = it->second;
                localCreatedRooms_.erase(it);
            }
            // The entry is already gone here, so GetRoomController(roomId) returns null inside the
            // callback. The event follows the callback, and only for a room found in the table:
            // destroying room 7 that this object did not register gives callback(true) and no
            // event.
            callback(true, std::nullopt);
            if (controller) RoomDestroyed.Invoke(controller);
        });
}

void KelRoomsServer::ValidateAccess(std::int32_t roomId, const std::string& token,
                                    RoomController::RoomAccessValidateCallback callback) {
    ValidateAccess(roomId, token, std::move(callback), Connection());
}

void KelRoomsServer::ValidateAccess(std::int32_t roomId, const std::string& token,
                                    RoomController::RoomAccessValidateCallback callback,
                                    const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(std::nullopt, std::string(kNotConnected));
    RoomAccessValidatePacket packet;
    packet.Token = token;
    packet.RoomId = roomId;
    connection->SendMessage(KelOpCodes::ValidateRoomAccess, packet,
                            [callback = std::move(callback)](ResponseStatus status, const auto& response) {
                                // A success without a message counts as a failure, because there
                                // would be no user to read.
                                if (status != ResponseStatus::Success || !response)
                                    return callback(std::nullopt, AnswerText(response));
                                UsernameAndPeerIdPacket user;
                                // An unreadable answer must not throw out of the message handler.
                                // The detail goes to the log and the caller gets only the general
                                // text.
                                try {
                                    response->Deserialize(user);
                                } catch (const std::exception& error) {
                                    Logs::Error(std::string("Malformed confirmed user: ") + error.what());
                                    return callback(std::nullopt, std::string(kUnknownError));
                                }
                                callback(user, std::nullopt);
                            });
}

void KelRoomsServer::SaveOptions(std::int32_t roomId, const RoomOptions& options, SuccessCallback callback) {
    SaveOptions(roomId, options, std::move(callback), Connection());
}

void KelRoomsServer::SaveOptions(std::int32_t roomId, const RoomOptions& options, SuccessCallback callback,
                                 const std::shared_ptr<IClientSocket>& connection) {
    if (!Connected(connection)) return callback(false, std::string(kNotConnected));
    SaveRoomOptionsPacket packet;
    packet.RoomId = roomId;
    packet.Options = options;
    // Only the master is asked to store the options; a controller in localCreatedRooms_ is not
    // updated here.
    connection->SendMessage(KelOpCodes::SaveRoomOptions, packet,
                            [callback = std::move(callback)](ResponseStatus status, const auto& response) {
                                if (status != ResponseStatus::Success) return callback(false, AnswerText(response));
                                callback(true, std::nullopt);
                            });
}

void KelRoomsServer::NotifyPlayerLeft(std::int32_t roomId, std::int32_t peerId, SuccessCallback callback) {
    NotifyPlayerLeft(roomId, peerId, std::move(callback), Connection());
}

void KelRoomsServer::NotifyPlayerLeft(std::int32_t roomId, std::int32_t peerId, SuccessCallback callback,
                                      const std::shared_ptr<IClientSocket>& connection) {
    // This request reports true or false only. Neither a lost connection nor a refusal comes with
    // an error text, unlike the other requests.
    if (!Connected(connection)) return callback(false, std::nullopt);
    PlayerLeftRoomPacket packet;
    packet.PeerId = peerId;
    packet.RoomId = roomId;
    connection->SendMessage(KelOpCodes::PlayerLeftRoom, packet,
                            [callback = std::move(callback)](ResponseStatus status, const auto&) {
                                callback(status == ResponseStatus::Success, std::nullopt);
                            });
}

KelRoomsServer::ControllerPtr KelRoomsServer::GetRoomController(std::int32_t roomId) const {
    // Uses find because operator[] would add a null entry for an unknown id. Such an id gives
    // null.
    auto it = localCreatedRooms_.find(roomId);
    return it != localCreatedRooms_.end() ? it->second : nullptr;
}

std::vector<KelRoomsServer::ControllerPtr> KelRoomsServer::GetLocallyCreatedRooms() const {
    // A snapshot in ascending room id, the order of the map. Later changes to the table do not
    // alter it, but the controllers themselves are shared.
    std::vector<ControllerPtr> list;
    for (const auto& [id, controller] : localCreatedRooms_) list.push_back(controller);
    return list;
}

}  // namespace zarvo
