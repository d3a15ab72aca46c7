/*
 * Turns a received message into its own answer: the forms for bytes, packets, text and numbers
 * encode their value and pass through SendAnswer, which builds a message with the received op
 * code. Respond(IMessage&) then stamps the status and the sender's request id on it and sends it
 * through the peer. The readers at the end decode the same data bytes on each call and change
 * nothing.
 */
#include "framework/messages/IncommingMessage.hpp"

#include "engine/base/Utf8.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/wire/EndianBitConverter.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {

void IncommingMessage::Respond(IMessage& message, ResponseStatus status) {
    // The sender asked for no answer: an id-less answer would reach it as an unrelated
    // ordinary message of the same op code, so nothing is sent.
    if (!ackResponseId_ || !peer_) return;
    // The caller's own message is altered here. The status must go with a response id, since the
    // frame carries a status only beside one.
    message.SetStatus(status);
    message.SetAckResponseId(*ackResponseId_);
    peer_->SendMessage(message, DeliveryMethod::Reliable);
}

void IncommingMessage::SendAnswer(std::vector<std::uint8_t> data, ResponseStatus status) {
    if (!ackResponseId_ || !peer_) return;
    auto message = MessageHelper::Create(opCode_, std::move(data));
    Respond(*message, status);
}

void IncommingMessage::Respond(std::vector<std::uint8_t> data, ResponseStatus status) {
    SendAnswer(std::move(data), status);
}

void IncommingMessage::Respond(const ISerializablePacket& packet, ResponseStatus status) {
    // Tested before the packet is written, so a packet that cannot be serialized throws only when
    // an answer is really due.
    if (!ackResponseId_ || !peer_) return;
    SendAnswer(packet.ToBytes(), status);
}

void IncommingMessage::Respond(ResponseStatus status) { SendAnswer({}, status); }

void IncommingMessage::Respond(std::string_view text, ResponseStatus status) {
    if (!ackResponseId_ || !peer_) return;
    SendAnswer(SerializationExtensions::ToBytes(text), status);
}

void IncommingMessage::Respond(std::int32_t value, ResponseStatus status) {
    // Big-endian, as AsInt reads it: 258 becomes 00 00 01 02.
    const auto bytes = EndianBitConverter::Big().GetBytes(value);
    SendAnswer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), status);
}

std::string IncommingMessage::AsString() const { return Utf8::Decode(data_); }

std::string IncommingMessage::AsString(std::string_view defaultValue) const {
    if (data_.empty()) return std::string(defaultValue);
    return Utf8::Decode(data_);
}

std::int32_t IncommingMessage::AsInt() const {
    if (data_.size() < 4) {
        throw SerializationError("Message data holds " + std::to_string(data_.size()) +
                                 " bytes, too few for an integer");
    }
    // Bytes after the first four are ignored.
    return EndianBitConverter::Big().ToInt32(data_, 0);
}

}  // namespace zarvo
