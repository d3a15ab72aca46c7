/*
 * Makes sockets, loggers, messages and response callbacks for users of the hub. Most methods pass
 * straight to a static factory elsewhere; the server socket comes from a replaceable function held
 * in the hub's advanced settings, and the success callback adapts a full response to a plain
 * yes-or-no result.
 */
#include "framework/hub/KelCreate.hpp"

#include <utility>

#include "framework/hub/Kel.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/MessageHelper.hpp"

namespace zarvo {

std::shared_ptr<IServerSocket> KelCreate::ServerSocket() const {
    const auto& factory = Kel::Advanced().ServerSocketFactory;
    // An unset factory gives nullptr, so the caller must check the result.
    return factory ? factory() : nullptr;
}

QzLogger& KelCreate::Logger(const std::string& name) const { return LogManager::GetLogger(name); }

QzLogger& KelCreate::Logger(const std::string& name, LogLevel level) const {
    // This is a reference to the shared logger, not a copy, so the new level applies to everyone
    // who uses that name.
    QzLogger& logger = LogManager::GetLogger(name);
    logger.SetLogLevel(level);
    return logger;
}

ResponseCallback KelCreate::SuccessCallback(zarvo::SuccessCallback callback, std::string unknownErrorText) const {
    // Both values are captured by value because the answer may arrive after this method has
    // returned.
    return [callback = std::move(callback), unknownErrorText = std::move(unknownErrorText)](
               ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
        if (!callback) return;
        if (status == ResponseStatus::Success) {
            callback(true, std::nullopt);
            return;
        }
        // A failure may come without a response object; then the fallback text is reported
        // directly.
        callback(false, response ? response->AsString(unknownErrorText) : unknownErrorText);
    };
}

std::unique_ptr<IMessage> KelCreate::Message(std::int16_t opCode) const { return MessageHelper::Create(opCode); }

std::unique_ptr<IMessage> KelCreate::Message(std::int16_t opCode, std::string_view text) const {
    return MessageHelper::Create(opCode, text);
}

std::unique_ptr<IMessage> KelCreate::Message(std::int16_t opCode, std::int32_t value) const {
    return MessageHelper::Create(opCode, value);
}

std::unique_ptr<IMessage> KelCreate::Message(std::int16_t opCode, std::vector<std::uint8_t> data) const {
    return MessageHelper::Create(opCode, std::move(data));
}

std::unique_ptr<IMessage> KelCreate::Message(std::int16_t opCode, const ISerializablePacket& packet) const {
    return MessageHelper::Create(opCode, packet);
}

}  // namespace zarvo
