// Fuzz target for the decoders of outside bytes: the frame parser, the peer's receive
// path and every framework packet reader. Whatever the input, decoding must end in a
// message, a parsed packet or a SerializationError, never in a crash, a hang or a huge
// allocation. Built with libFuzzer under clang; otherwise ReplayMain.cpp replays files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/logging/Logs.hpp"
#include "framework/messages/BasePeer.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/packets/FrameworkPackets.hpp"
#include "framework/wire/SerializationError.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace {

using namespace zarvo;

// A peer whose sends go nowhere; its handler reads every body as a packet.
class SinkPeer final : public BasePeer {
public:
    bool IsConnected() const override { return true; }
    void Disconnect(std::string_view) override {}

protected:
    void SendFrame(std::vector<std::uint8_t>, DeliveryMethod) override {}
};

template <typename Packet>
void ReadAs(std::span<const std::uint8_t> body) {
    Packet packet;
    try {
        SerializablePacket::FromBytes(body, packet);
    } catch (const SerializationError&) {
        return;
    }
    // A packet that was read can be written again, or refuses cleanly (a replaced
    // malformed sequence can make a text too long to write). What it writes is what it
    // measures, and reads back into a packet that writes the same bytes.
    std::vector<std::uint8_t> written;
    try {
        written = packet.ToBytes();
    } catch (const SerializationError&) {
        return;
    }
    if (packet.WireSize() != written.size()) std::abort();
    Packet again;
    SerializablePacket::FromBytes(written, again);
    if (again.ToBytes() != written) std::abort();
}

void ReadEveryPacket(std::span<const std::uint8_t> body) {
    ForEachType(FrameworkPackets{}, [&]<typename Packet>() { ReadAs<Packet>(body); });
    try {
        std::vector<std::string> strings;
        SerializationExtensions::FromBytes(strings, body);
    } catch (const SerializationError&) {}
    try {
        StringDictionary dictionary;
        SerializationExtensions::FromBytes(dictionary, body);
    } catch (const SerializationError&) {}
    try {
        IntDictionary dictionary;
        SerializationExtensions::FromBytes(dictionary, body);
    } catch (const SerializationError&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::shared_ptr<SinkPeer> peer = [] {
        Logs::Logger().SetLogLevel(LogLevel::Off);
        auto p = std::make_shared<SinkPeer>();
        p->MessageReceived().Subscribe([](std::shared_ptr<IIncommingMessage> message) {
            ReadEveryPacket(message->AsBytes());
            (void)message->AsString();
            message->Respond(ResponseStatus::Success);
        });
        return p;
    }();

    const std::span<const std::uint8_t> input(data, size);
    peer->HandleDataReceived(input, 0);
    // The frame may also start inside the buffer.
    if (size > 0) (void)MessageHelper::FromBytes(input, data[0] % (size + 1), nullptr);
    return 0;
}
