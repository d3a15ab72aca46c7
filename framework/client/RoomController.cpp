/*
 * Answers the master's access checks for the rooms of this process and sends a room's own
 * requests. A check finds its controller by the room id in the message, then asks that
 * controller's provider, or the default one, in a race with a timer for the single response.
 * Options are held locally, and SaveOptions adopts a new set once the master accepts it. A
 * controller must be owned by a shared_ptr for that step to reach it.
 */
#include "framework/client/RoomController.hpp"

#include <cstdio>
#include <exception>
#include <utility>

#include "engine/core/SceneManager.hpp"
#include "engine/crypto/Guid.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"

namespace zarvo {
namespace {

// "3", "2.5": the shortest form of the setting.
std::string SecondsText(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(seconds));
    return text;
}

}  // namespace

// The initialiser runs once, at the first use, so a level set later is not put back to Warn.
QzLogger& RoomController::Logger() {
    static QzLogger& logger = []() -> QzLogger& {
        QzLogger& made = LogManager::GetLogger("RoomController");
        made.SetLogLevel(LogLevel::Warn);
        return made;
    }();
    return logger;
}

RoomController::RoomController(KelRoomsServer& rooms, std::int32_t roomId, std::shared_ptr<IClientSocket> connection,
                               RoomOptions options)
    : rooms_(rooms), roomId_(roomId), connection_(std::move(connection)), options_(std::move(options)) {
    // The handler captures the rooms object and not this controller, so it can still serve other
    // rooms on the connection after this one is gone; the rooms object must outlive it.
    KelRoomsServer* api = &rooms_;
    connection_->SetHandler(
        KelOpCodes::ProvideRoomAccessCheck,
        [api](const std::shared_ptr<IIncommingMessage>& message) { HandleProvideRoomAccessCheck(*api, message); });
}

void RoomController::HandleProvideRoomAccessCheck(KelRoomsServer& rooms,
                                                  const std::shared_ptr<IIncommingMessage>& message) {
    RoomAccessProvideCheckPacket check;
    try {
        message->Deserialize(check);
    } catch (const std::exception& error) {
        Logger().Error(std::string("Malformed access request: ") + error.what());
        message->Respond("Invalid request", ResponseStatus::Invalid);
        return;
    }
    auto controller = rooms.GetRoomController(check.RoomId);
    if (!controller) {
        message->Respond("There's no room controller with room id " + std::to_string(check.RoomId),
                         ResponseStatus::NotHandled);
        return;
    }
    RoomAccessProvider provider = controller->accessProvider_;
    // The default is wrapped to fit the provider's signature; the wrapper drops the check's
    // properties and keeps the controller alive for as long as it exists itself.
    if (!provider)
        provider = [controller](const UsernameAndPeerIdPacket& requester, const StringDictionary&,
                                RoomAccessProviderCallback giveAccess) {
            controller->DefaultAccessProvider(requester, giveAccess);
        };
    // Shared by the timer and the provider's answer: whichever runs first sets it and responds,
    // and the other returns. With a timeout of 3, an answer after 2 seconds wins and the timer
    // later does nothing, while one after 4 seconds is dropped. Being a plain bool, it needs both
    // to run on the same thread.
    auto done = std::make_shared<bool>(false);
    const std::int32_t peerId = check.PeerId;
    UsernameAndPeerIdPacket requester;
    requester.Username = check.Username;
    requester.PeerId = check.PeerId;
    const float timeout = rooms.AccessProviderTimeout;
    // The timer first: a provider that answers at once still finds it armed and wins.
    STimer::AfterSeconds(timeout, [done, message, timeout] {
        if (*done) return;
        *done = true;
        message->Respond("Timed out", ResponseStatus::Timeout);
        Logger().Error("Access provider took longer than " + SecondsText(timeout) +
                       " seconds to provide access. If it's intended, increase the threshold at "
                       "Kel.Server.Rooms.AccessProviderTimeout");
    });
    provider(requester, check.Properties, [done, message, peerId](const std::optional<RoomAccessPacket>& access,
                                                const std::optional<std::string>& error) {
        if (*done) return;
        *done = true;
        // A refusal without an error text is sent with an empty one.
        if (!access) return message->Respond(error.value_or(""), ResponseStatus::Failed);
        message->Respond(*access, ResponseStatus::Success);
        if (Logger().IsLogging(LogLevel::Trace))
            Logger().Trace("Room controller gave address to peer " + std::to_string(peerId) + ":" + access->ToString());
    });
}

void RoomController::DefaultAccessProvider(const UsernameAndPeerIdPacket&,
                                           const RoomAccessProviderCallback& giveAccess) {
    // Each grant gets a fresh token; the address and properties come from the options held at this
    // moment, so changes accepted since registration are included.
    auto token = engine::crypto::Guid::NewText();
    if (!token) return giveAccess(std::nullopt, std::string("No random source for a token"));
    RoomAccessPacket access;
    access.RoomIp = options_.RoomIp;
    access.RoomPort = options_.RoomPort;
    access.Properties = options_.Properties;
    access.RoomId = roomId_;
    access.Token = *token;
    access.SceneName = engine::SceneManager::ActiveSceneName();
    giveAccess(access, std::nullopt);
}

void RoomController::Destroy() {
    // A copy of the id, so the answer can be logged after the controller is gone.
    const std::int32_t roomId = roomId_;
    Destroy([roomId](bool ok, const std::optional<std::string>& error) {
        if (!ok) return Logger().Error(error.value_or("Unknown Error"));
        Logger().Debug("Unregistered room successfully: " + std::to_string(roomId));
    });
}

void RoomController::Destroy(SuccessCallback callback) {
    rooms_.DestroyRoom(roomId_, std::move(callback), connection_);
}

void RoomController::SaveOptions() { SaveOptions(options_); }

void RoomController::SaveOptions(const RoomOptions& options) {
    const std::int32_t roomId = roomId_;
    SaveOptions(options, [roomId](bool ok, const std::optional<std::string>& error) {
        if (!ok) return Logger().Error(error.value_or("Unknown Error"));
        Logger().Debug("Room " + std::to_string(roomId) + " options changed successfully");
    });
}

void RoomController::SaveOptions(const RoomOptions& options, SuccessCallback callback) {
    rooms_.SaveOptions(
        roomId_, options,
        [weak = weak_from_this(), options, callback = std::move(callback)](bool ok,
                                                                           const std::optional<std::string>& error) {
            // The weak pointer lets the controller be destroyed while the request is pending; the
            // callback still runs then. A refusal leaves options_ as it was.
            if (auto self = weak.lock(); self && ok) self->options_ = options;
            if (callback) callback(ok, error);
        },
        connection_);
}

void RoomController::MakePublic() {
    // Set before the master answers, so options_ stays public here even when the request is
    // refused.
    options_.IsPublic = true;
    SaveOptions(options_);
}

void RoomController::MakePublic(std::function<void()> callback) {
    options_.IsPublic = true;
    // The callback takes no result and runs after a refusal as well, so it signals that the
    // request ended, not that the room is public.
    SaveOptions(options_, [callback = std::move(callback)](bool, const std::optional<std::string>&) {
        if (callback) callback();
    });
}

void RoomController::ValidateAccess(const std::string& token, RoomAccessValidateCallback callback) {
    rooms_.ValidateAccess(roomId_, token, std::move(callback), connection_);
}

void RoomController::PlayerLeft(std::int32_t peerId) {
    // Success is silent and a failure goes to the log, so the caller gets no result.
    rooms_.NotifyPlayerLeft(roomId_, peerId, [](bool ok, const std::optional<std::string>& error) {
        if (!ok) Logger().Error("Failed to notify the master that a player left: " + error.value_or("Unknown Error"));
    });
}

}  // namespace zarvo
