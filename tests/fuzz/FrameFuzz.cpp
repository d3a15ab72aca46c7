// Fuzz target for the decoders of outside bytes: the frame parser, the peer's receive
// path and every framework packet reader. Whatever the input, decoding must end in a
// message, a parsed packet or a SerializationError, never in a crash, a hang or a huge
// allocation. Built with libFuzzer under clang; otherwise ReplayMain.cpp replays files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/messages/BasePeer.hpp"
#include "framework/packets/ChatMessagePacket.hpp"
#include "framework/packets/ClientsSpawnRequestPacket.hpp"
#include "framework/packets/GameInfoPacket.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "framework/packets/KillSpawnedProcessPacket.hpp"
#include "framework/packets/LobbyChatPacket.hpp"
#include "framework/packets/LobbyDataPacket.hpp"
#include "framework/packets/LobbyJoinTeamPacket.hpp"
#include "framework/packets/LobbyMemberPropChangePacket.hpp"
#include "framework/packets/LobbyPropertiesSetPacket.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/packets/PeerAccountInfoPacket.hpp"
#include "framework/packets/PlayerLeftRoomPacket.hpp"
#include "framework/packets/RegisterSpawnedProcessPacket.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/SaveRoomOptionsPacket.hpp"
#include "framework/wire/SerializationError.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"
#include "framework/packets/SpawnStatusUpdatePacket.hpp"
#include "framework/packets/SpawnedProcessStartedPacket.hpp"
#include "framework/packets/SpawnerOptions.hpp"
#include "framework/packets/StringPairPacket.hpp"
#include "framework/packets/UsernameAndPeerIdPacket.hpp"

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
    // malformed sequence can make a text too long to write).
    try {
        (void)packet.ToBytes();
    } catch (const SerializationError&) {
    }
}

void ReadEveryPacket(std::span<const std::uint8_t> body) {
    ReadAs<AccountInfoPacket>(body);
    ReadAs<ChatMessagePacket>(body);
    ReadAs<ClientsSpawnRequestPacket>(body);
    ReadAs<GameInfoPacket>(body);
    ReadAs<IntPairPacket>(body);
    ReadAs<KillSpawnedProcessPacket>(body);
    ReadAs<LobbyChatPacket>(body);
    ReadAs<LobbyDataPacket>(body);
    ReadAs<LobbyJoinTeamPacket>(body);
    ReadAs<LobbyMemberPropChangePacket>(body);
    ReadAs<LobbyPropertiesSetPacket>(body);
    ReadAs<PeerAccountInfoPacket>(body);
    ReadAs<PlayerLeftRoomPacket>(body);
    ReadAs<RegisterSpawnedProcessPacket>(body);
    ReadAs<RoomAccessPacket>(body);
    ReadAs<RoomAccessProvideCheckPacket>(body);
    ReadAs<RoomAccessRequestPacket>(body);
    ReadAs<RoomAccessValidatePacket>(body);
    ReadAs<SaveRoomOptionsPacket>(body);
    ReadAs<SpawnFinalizationPacket>(body);
    ReadAs<SpawnRequestPacket>(body);
    ReadAs<SpawnStatusUpdatePacket>(body);
    ReadAs<SpawnedProcessStartedPacket>(body);
    ReadAs<SpawnerOptions>(body);
    ReadAs<StringPairPacket>(body);
    ReadAs<UsernameAndPeerIdPacket>(body);
    try {
        std::vector<std::string> strings;
        SerializationExtensions::FromBytes(strings, body);
    } catch (const SerializationError&) {
    }
    try {
        StringDictionary dictionary;
        SerializationExtensions::FromBytes(dictionary, body);
    } catch (const SerializationError&) {
    }
    try {
        IntDictionary dictionary;
        SerializationExtensions::FromBytes(dictionary, body);
    } catch (const SerializationError&) {
    }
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
