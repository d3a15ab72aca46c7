/*
 * Routes the Create and FromBytes overloads to one process-wide factory, after turning a packet,
 * text or integer body into bytes. The factory sits behind a static pointer that SetFactory
 * overwrites without a lock, so a replacement must not run while other threads make or parse
 * messages.
 */
#include "framework/messages/MessageHelper.hpp"

#include "framework/messages/MessageFactory.hpp"
#include "framework/wire/EndianBitConverter.hpp"

namespace zarvo {
namespace {

// Returns the static pointer by reference so that SetFactory can assign through it; the first call
// builds the default.
std::shared_ptr<const IMessageFactory>& SharedFactory() {
    static std::shared_ptr<const IMessageFactory> factory = std::make_shared<MessageFactory>();
    return factory;
}

}  // namespace

// The reference may dangle after the next SetFactory, so fetch it for each use instead of keeping
// it.
const IMessageFactory& MessageHelper::Factory() { return *SharedFactory(); }

void MessageHelper::SetFactory(std::shared_ptr<const IMessageFactory> factory) {
    // Null is never stored here, which lets Factory() dereference the pointer unchecked.
    SharedFactory() = factory ? std::move(factory) : std::make_shared<MessageFactory>();
}

std::unique_ptr<IMessage> MessageHelper::Create(std::int16_t opCode) { return Factory().Create(opCode); }

std::unique_ptr<IMessage> MessageHelper::Create(std::int16_t opCode, std::vector<std::uint8_t> data) {
    return Factory().Create(opCode, std::move(data));
}

std::unique_ptr<IMessage> MessageHelper::Create(std::int16_t opCode, const ISerializablePacket& packet) {
    return Factory().Create(opCode, packet.ToBytes());
}

std::unique_ptr<IMessage> MessageHelper::Create(std::int16_t opCode, std::string_view text) {
    return Factory().Create(opCode, SerializationExtensions::ToBytes(text));
}

std::unique_ptr<IMessage> MessageHelper::Create(std::int16_t opCode, std::int32_t value) {
    // Matches what DecodeBody expects of an Int body: 258 becomes the bytes 0, 0, 1, 2.
    const auto bytes = EndianBitConverter::Big().GetBytes(value);
    return Factory().Create(opCode, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::shared_ptr<IIncommingMessage> MessageHelper::FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                            std::shared_ptr<IPeer> peer) {
    return Factory().FromBytes(buffer, start, std::move(peer));
}

std::shared_ptr<IIncommingMessage> MessageHelper::FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                            std::shared_ptr<IPeer> peer, std::string& error) {
    return Factory().FromBytes(buffer, start, std::move(peer), error);
}

}  // namespace zarvo
