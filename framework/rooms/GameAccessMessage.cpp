/*
 * Builds and parses the message that carries an access token. Encode wraps what Payload writes in
 * a frame, and Decode unwraps a frame and leaves its payload to ReadPayload.
 */
#include "framework/rooms/GameAccessMessage.hpp"

#include <stdexcept>

#include "engine/net/MessageFrame.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"

namespace zarvo {

std::vector<std::uint8_t> GameAccessMessage::Payload(const std::string& token) {
    engine::NetworkWriter writer;
    writer.WriteText(token);
    return writer.TakeBytes();
}

std::vector<std::uint8_t> GameAccessMessage::Encode(const std::string& token) {
    auto frame = engine::net::MessageFrame::Pack(Type, Payload(token));
    if (!frame) throw std::length_error("an access token this long does not fit a message");
    return std::move(*frame);
}

std::optional<std::string> GameAccessMessage::ReadPayload(std::span<const std::uint8_t> payload) {
    try {
        engine::NetworkReader reader(payload);
        std::string token = reader.ReadText();
        // The text must fill the payload exactly: 02 00 41 42 gives "AB", and one more byte after
        // it gives none.
        if (reader.Remaining() != 0) return std::nullopt;
        return token;
    } catch (const std::exception&) {
        // A reader error, such as a truncated text, becomes an empty result, so callers need no
        // try block.
        return std::nullopt;
    }
}

std::optional<std::string> GameAccessMessage::Decode(std::span<const std::uint8_t> bytes) {
    auto messages = engine::net::MessageFrame::Split(bytes);
    if (!messages || messages->size() != 1 || messages->front().type != Type) return std::nullopt;
    return ReadPayload(messages->front().payload);
}

}  // namespace zarvo
