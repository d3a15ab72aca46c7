/*
 * Creates outgoing messages and parses received frames into incoming ones. Parsing reads strictly
 * front to back, header, data, then the optional ids, and checks the bytes left before each part.
 * A failed check throws SerializationError, which is caught in the same method and becomes a null
 * result with a reason, so callers test the pointer instead of catching.
 */
#include "framework/messages/MessageFactory.hpp"

#include <string>

#include "framework/logging/Logs.hpp"
#include "framework/messages/IncommingMessage.hpp"
#include "framework/messages/Message.hpp"
#include "framework/messages/MessageFlag.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {

std::unique_ptr<IMessage> MessageFactory::Create(std::int16_t opCode) const {
    return std::make_unique<Message>(opCode);
}

std::unique_ptr<IMessage> MessageFactory::Create(std::int16_t opCode, std::vector<std::uint8_t> data) const {
    return std::make_unique<Message>(opCode, std::move(data));
}

std::shared_ptr<IIncommingMessage> MessageFactory::FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                             std::shared_ptr<IPeer> peer) const {
    std::string error;
    // All parsing is in the overload with `error`; this one only adds the log line, so a caller
    // that wants to limit logging can use the other directly.
    auto message = FromBytes(buffer, start, std::move(peer), error);
    if (!message) Logs::Error(error);
    return message;
}

std::shared_ptr<IIncommingMessage> MessageFactory::FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                             std::shared_ptr<IPeer> peer, std::string& error) const {
    // Cleared first so that a reason left from an earlier frame does not survive a successful
    // parse.
    error.clear();
    try {
        // Must come before subspan, whose behaviour is undefined for an offset beyond the end. A
        // start equal to the size passes and fails the header check instead.
        if (start > buffer.size()) {
            throw SerializationError("frame start " + std::to_string(start) + " lies beyond the " +
                                     std::to_string(buffer.size()) + "-byte buffer");
        }
        EndianBinaryReader reader(buffer.subspan(start));
        if (reader.Remaining() < Message::HeaderSize) {
            throw SerializationError("frame of " + std::to_string(reader.Remaining()) +
                                     " bytes is shorter than its 7-byte header");
        }
        const std::uint8_t flags = reader.ReadByte();
        const std::int16_t opCode = reader.ReadInt16();
        const std::int32_t length = reader.ReadInt32();
        // Tested before the cast below, which would turn -1 into a huge unsigned number.
        if (length < 0) throw SerializationError("negative data length " + std::to_string(length));
        // Checked before any data is copied, so an announced length cannot cause an allocation
        // larger than the frame received. In a 14-byte frame 7 bytes follow the header: length 3
        // passes and leaves 4 for an id, length 8 is refused.
        if (static_cast<std::size_t>(length) > reader.Remaining()) {
            throw SerializationError("data length " + std::to_string(length) + " exceeds the " +
                                     std::to_string(reader.Remaining()) + " bytes that follow the header");
        }
        // The span only views the receive buffer; the message gets its own copy and may outlive
        // it.
        const auto data = reader.ReadSpan(static_cast<std::size_t>(length));
        auto message = std::make_shared<IncommingMessage>(opCode, std::vector<std::uint8_t>(data.begin(), data.end()),
                                                          std::move(peer));

        // The request id must be read before the response id, the order in which Message::ToBytes
        // writes them. With both flags set, 9 bytes have to follow the data.
        if (flags & static_cast<std::uint8_t>(MessageFlag::AckRequest)) {
            if (reader.Remaining() < 4) throw SerializationError("frame announces a request id it does not carry");
            message->SetAckResponseId(reader.ReadInt32());
        }
        if (flags & static_cast<std::uint8_t>(MessageFlag::AckResponse)) {
            if (reader.Remaining() < 5) {
                throw SerializationError("frame announces a response id and status it does not carry");
            }
            message->SetAckRequestId(reader.ReadInt32());
            // The byte is cast without comparing it to the named statuses, so a reader of Status
            // may meet a value that has no name.
            message->SetStatus(static_cast<ResponseStatus>(reader.ReadByte()));
        }
        // Bytes left over after the announced parts are ignored and do not make the frame
        // malformed.
        return message;
    } catch (const SerializationError& failure) {
        error = std::string("WS Failed parsing an incoming message ") + failure.what();
        return nullptr;
    }
}

}  // namespace zarvo
