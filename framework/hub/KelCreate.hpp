#pragma once
// The hub's factories.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/logging/LogLevel.hpp"
#include "framework/logging/QzLogger.hpp"
#include "framework/messages/IMessage.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/messages/ResponseCallback.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/sockets/IServerSocket.hpp"
#include "framework/wire/ISerializablePacket.hpp"

namespace zarvo {

struct KelCreate {
    // A new server socket from Kel::Advanced().ServerSocketFactory.
    std::shared_ptr<IServerSocket> ServerSocket() const;

    // The process's logger of that name (LogManager::GetLogger).
    QzLogger& Logger(const std::string& name) const;
    // The same logger with its level set.
    QzLogger& Logger(const std::string& name, LogLevel level) const;

    // A response callback that reports (true, none) for Success and otherwise (false,
    // the answer's text, or unknownErrorText when the answer has none).
    ResponseCallback SuccessCallback(zarvo::SuccessCallback callback, std::string unknownErrorText) const;

    // Outgoing messages, as MessageHelper::Create makes them.
    std::unique_ptr<IMessage> Message(std::int16_t opCode) const;
    std::unique_ptr<IMessage> Message(std::int16_t opCode, std::string_view text) const;
    std::unique_ptr<IMessage> Message(std::int16_t opCode, const char* text) const {
        return Message(opCode, std::string_view(text));
    }
    std::unique_ptr<IMessage> Message(std::int16_t opCode, std::int32_t value) const;
    std::unique_ptr<IMessage> Message(std::int16_t opCode, std::vector<std::uint8_t> data) const;
    // Throws SerializationError when the packet cannot be written.
    std::unique_ptr<IMessage> Message(std::int16_t opCode, const ISerializablePacket& packet) const;
    template <NetSerializable T>
    std::unique_ptr<IMessage> Message(std::int16_t opCode, const T& message) const {
        return MessageHelper::Create(opCode, message);
    }
};

}  // namespace zarvo
