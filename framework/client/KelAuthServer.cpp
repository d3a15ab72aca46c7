/*
 * Sends a peer id to the master and turns the answer into either account information or an error
 * text. The short form forwards to the one that takes a connection, where each outcome ends in a
 * single call of the callback.
 */
#include "framework/client/KelAuthServer.hpp"

#include <exception>
#include <utility>

#include "framework/logging/Logs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"

namespace zarvo {

KelAuthServer::KelAuthServer(std::shared_ptr<IClientSocket> connection) : KelBaseClient(std::move(connection)) {}

void KelAuthServer::GetPeerAccountInfo(std::int32_t peerId, PeerAccountInfoCallback callback) {
    GetPeerAccountInfo(peerId, std::move(callback), Connection());
}

void KelAuthServer::GetPeerAccountInfo(std::int32_t peerId, PeerAccountInfoCallback callback,
                                       const std::shared_ptr<IClientSocket>& connection) {
    // An empty callback is replaced by one that does nothing, so the paths below can call it
    // without a test.
    if (!callback)
        callback = [](const std::shared_ptr<const PeerAccountInfoPacket>&, const std::optional<std::string>&) {};
    if (!connection || !connection->IsConnected()) {
        callback(nullptr, std::string("Not connected to server"));
        return;
    }
    connection->SendMessage(
        KelOpCodes::GetPeerAccountInfo, peerId,
        [callback = std::move(callback)](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
            // A success without a message counts as a failure too, since there would be no account
            // to decode.
            if (status != ResponseStatus::Success || !response) {
                callback(nullptr, response ? response->AsString("Unknown error") : std::string("Unknown error"));
                return;
            }
            auto info = std::make_shared<PeerAccountInfoPacket>();
            try {
                response->Deserialize(*info);
            } catch (const std::exception& error) {
                // The decoding error goes to the log only; the caller gets the general text and
                // never a half-filled packet.
                Logs::Error(std::string("Malformed peer account information: ") + error.what());
                callback(nullptr, std::string("Unknown error"));
                return;
            }
            callback(info, std::nullopt);
        });
}

}  // namespace zarvo
