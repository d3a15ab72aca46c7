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

#include "framework/messaging/AccountInfoPacket.hpp"
#include "framework/messaging/BasePeer.hpp"
#include "framework/messaging/ChatMessagePacket.hpp"
#include "framework/messaging/ClientsSpawnRequestPacket.hpp"
#include "framework/messaging/GameInfoPacket.hpp"
#include "framework/messaging/IntPairPacket.hpp"
#include "framework/messaging/KillSpawnedProcessPacket.hpp"
#include "framework/messaging/LobbyChatPacket.hpp"
#include "framework/messaging/LobbyDataPacket.hpp"
#include "framework/messaging/LobbyJoinTeamPacket.hpp"
#include "framework/messaging/LobbyMemberPropChangePacket.hpp"
#include "framework/messaging/LobbyPropertiesSetPacket.hpp"
#include "framework/messaging/Logs.hpp"
#include "framework/messaging/MessageHelper.hpp"
#include "framework/messaging/PeerAccountInfoPacket.hpp"
#include "framework/messaging/PlayerLeftRoomPacket.hpp"
#include "framework/messaging/RegisterSpawnedProcessPacket.hpp"
#include "framework/messaging/RoomAccessPacket.hpp"
#include "framework/messaging/RoomAccessProvideCheckPacket.hpp"
#include "framework/messaging/RoomAccessRequestPacket.hpp"
#include "framework/messaging/RoomAccessValidatePacket.hpp"
#include "framework/messaging/SaveRoomOptionsPacket.hpp"
#include "framework/messaging/SerializationError.hpp"
#include "framework/messaging/SpawnFinalizationPacket.hpp"
#include "framework/messaging/SpawnRequestPacket.hpp"
#include "framework/messaging/SpawnStatusUpdatePacket.hpp"
#include "framework/messaging/SpawnedProcessStartedPacket.hpp"
#include "framework/messaging/SpawnerOptions.hpp"
#include "framework/messaging/StringPairPacket.hpp"
#include "framework/messaging/UsernameAndPeerIdPacket.hpp"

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
