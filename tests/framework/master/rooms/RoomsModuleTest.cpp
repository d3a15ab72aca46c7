// The rooms module through in-memory peers: registration needs the permission level, only
// a room's own server may change it, access requests go to the room's server and come back
// as one-time tokens, refusals stand in their order, and accesses lapse on the clock.
#include "framework/master/rooms/RoomsModule.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/packets/PlayerLeftRoomPacket.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/SaveRoomOptionsPacket.hpp"
#include "framework/packets/UsernameAndPeerIdPacket.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;

template <class Packet>
std::vector<std::uint8_t> Bytes(const Packet& packet) {
    return packet.ToBytes();
}
using mastertest::IntBody;

// Plays both sides around the master: one connection acts as the game server that owns the rooms,
// and the tests add players. Nothing moves between them until the connection concerned is pumped.
class RoomsModuleTest : public mastertest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host = &MakeHost();
        rooms = &engine::GameObject::Create("Rooms", &host->Owner()).AddComponent<RoomsModule>();
        ASSERT_TRUE(host->StartServer(5000));
        // Connects to the host, so it has to follow StartServer.
        server = Privileged();
    }

    // A game server's connection with the registration level. It answers every access
    // request with the next token of `tokens` (or refuses with `refusal`), unless it holds
    // the requests back (`holding`).
    Client Privileged() {
        // The client is returned by value, so the handler captures the fixture and not this local
        // object.
        Client client = Connect(*host);
        client.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = 1;
        client.peer->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() != KelOpCodes::ProvideRoomAccessCheck) return;
            message->Deserialize(lastCheck);
            ++checks;
            // The message is kept alive in held, so that a test can answer it later and meanwhile
            // look at the pending state.
            if (holding) return held.push_back(message);
            Answer(message);
        });
        return client;
    }
    // Inside this class the name hides mastertest::Answer, which is why Access and Validate spell
    // out their return type. The room id comes from lastCheck, so of several held requests only
    // the latest would be answered with its own room.
    void Answer(const std::shared_ptr<IIncommingMessage>& message) {
        // A refusal takes no token number, so the next granted access continues the count without
        // a gap.
        if (!refusal.empty()) return message->Respond(refusal, ResponseStatus::Failed);
        RoomAccessPacket access;
        access.Token = "token-" + std::to_string(nextToken++);
        access.RoomId = lastCheck.RoomId;
        access.RoomIp = "127.0.0.1";
        access.RoomPort = 1500;
        message->Respond(access, ResponseStatus::Success);
    }
    Client Player(const std::string& name) { return LoggedIn(*host, name); }
    // Registers over the shared server connection, which makes that connection the room's owner.
    // The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value.
    std::int32_t Register(RoomOptions options = {}) {
        const auto answer = server.Request(KelOpCodes::RegisterRoom, Bytes(options));
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        return EndianBinaryReader(answer.data).ReadInt32();
    }
    // An access takes a round trip over two connections: the client's request makes the master ask
    // the room's server, whose pump delivers the check and sends the answer, and the client's pump
    // then delivers the result. While holding is set, the returned answer is still without a
    // response.
    mastertest::Answer Access(Client& client, std::int32_t roomId, const std::string& password = {}) {
        RoomAccessRequestPacket request;
        request.RoomId = roomId;
        request.Password = password;
        auto answer = client.Send(KelOpCodes::GetRoomAccess, Bytes(request));
        server.Pump();
        client.Pump();
        return *answer;
    }
    mastertest::Answer Validate(Client& via, std::int32_t roomId, const std::string& token) {
        RoomAccessValidatePacket packet;
        packet.Token = token;
        packet.RoomId = roomId;
        return via.Request(KelOpCodes::ValidateRoomAccess, Bytes(packet));
    }

    ServerBehaviour* host = nullptr;
    RoomsModule* rooms = nullptr;
    Client server;
    RoomAccessProvideCheckPacket lastCheck;
    // Counts the checks that reached the room's server, including those it refuses or holds, so an
    // unchanged count proves that the master decided alone.
    int checks = 0;
    // Starts at 1 for each test, which is why the tests can name the first granted access
    // "token-1".
    int nextToken = 1;
    std::string refusal;
    bool holding = false;
    std::vector<std::shared_ptr<IIncommingMessage>> held;
};

TEST_F(RoomsModuleTest, RegistrationNeedsTheLevelAndIdsCountFromZeroWithoutReuse) {
    Client plain = Connect(*host);
    const auto refused = plain.Request(KelOpCodes::RegisterRoom, Bytes(RoomOptions{}));
    EXPECT_EQ(refused.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(refused.Text(), "Insufficient permissions");

    EXPECT_EQ(Register(), 0);
    EXPECT_EQ(Register(), 1);
    EXPECT_EQ(server.Request(KelOpCodes::DestroyRoom, IntBody(1)).status, ResponseStatus::Success);
    // Room 1 was just destroyed, yet the next id is 2 and not 1. Rooms 0 and 2 remain, which makes
    // the size of two below.
    EXPECT_EQ(Register(), 2);
    EXPECT_EQ(rooms->GetAllRooms().size(), 2u);
}

TEST_F(RoomsModuleTest, TheIsPrivateKeyCarriesThePublicFlag) {
    const struct {
        const char* value;
        bool isPublic;
    } cases[] = {{"true", true}, {"TRUE", true}, {"false", false}, {"yes", false}};
    for (const auto& c : cases) {
        RoomOptions options;
        // Starts from the opposite flag, so the expected value can only come from the property.
        // "TRUE" counts like "true", while "yes" counts as false.
        options.IsPublic = !c.isPublic;
        options.Properties = StringDictionary{{"kel.isPrivate", c.value}};
        EXPECT_EQ(rooms->GetRoom(Register(options))->Options().IsPublic, c.isPublic) << c.value;
    }
}

TEST_F(RoomsModuleTest, OnlyTheRoomsOwnServerMayChangeIt) {
    const std::int32_t roomId = Register();
    // Holds the same permission level as the owner, so the refusals below come from ownership and
    // not from the level.
    Client other = Privileged();
    // Each request's body for a room id.
    const struct {
        std::int16_t opCode;
        std::function<std::vector<std::uint8_t>(std::int32_t)> body;
    } requests[] = {
        {KelOpCodes::DestroyRoom, IntBody},
        {KelOpCodes::SaveRoomOptions,
         [](std::int32_t id) {
             SaveRoomOptionsPacket p;
             p.RoomId = id;
             return Bytes(p);
         }},
        {KelOpCodes::ValidateRoomAccess,
         [](std::int32_t id) {
             RoomAccessValidatePacket p;
             p.RoomId = id;
             return Bytes(p);
         }},
        {KelOpCodes::PlayerLeftRoom,
         [](std::int32_t id) {
             PlayerLeftRoomPacket p;
             p.RoomId = id;
             return Bytes(p);
         }},
    };
    // Each request is sent for the existing room and for id 99, which was not registered: a
    // foreign room answers Unauthorized and a missing one Failed.
    for (const auto& request : requests) {
        const auto answer = other.Request(request.opCode, request.body(roomId));
        EXPECT_EQ(answer.status, ResponseStatus::Unauthorized) << request.opCode;
        EXPECT_EQ(answer.Text(), "You're not the creator of the room") << request.opCode;
        const auto missing = other.Request(request.opCode, request.body(99));
        EXPECT_EQ(missing.status, ResponseStatus::Failed) << request.opCode;
        EXPECT_EQ(missing.Text(), "Room does not exist") << request.opCode;
    }
    // DestroyRoom was the first request tried, so the room still being here shows that its refusal
    // also left the room untouched.
    EXPECT_NE(rooms->GetRoom(roomId), nullptr);
}

TEST_F(RoomsModuleTest, AccessRefusalsInTheirOrder) {
    RoomOptions options;
    // Two places, to be filled by one confirmed player and one access that is still unconfirmed.
    options.MaxPlayers = 2;
    options.Password = "pw";
    const std::int32_t roomId = Register(options);
    Client kim = Player("Kim"), lee = Player("Lee"), park = Player("Park");
    Client anonymous = Connect(*host);

    // The password is right here and for the anonymous peer, so neither refusal can be taken for a
    // password error.
    EXPECT_EQ(Access(kim, 99, "pw").Text(), "Room does not exist");
    EXPECT_EQ(Access(anonymous, roomId, "pw").status, ResponseStatus::Unauthorized);
    const auto wrong = Access(kim, roomId, "nope");
    EXPECT_EQ(wrong.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(wrong.Text(), "Invalid password");

    // With the room's server silent, Kim's first request stays pending and the second one meets
    // it.
    holding = true;
    Access(kim, roomId, "pw");
    const auto twice = Access(kim, roomId, "pw");
    EXPECT_EQ(twice.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(twice.Text(), "You've already requested an access to this room");
    holding = false;
    // The second request was refused before it reached the room's server, so held has one message
    // and lastCheck still belongs to it. No token was given out before, so this one is "token-1".
    Answer(held.front());
    // The first pump lets the server's side finish, the second brings the access to Kim.
    server.Pump();
    kim.Pump();
    // Validation turns the access into a player in the room, which the next refusal depends on.
    ASSERT_EQ(Validate(server, roomId, "token-1").status, ResponseStatus::Success);

    EXPECT_EQ(Access(kim, roomId, "pw").Text(), "You are already in this room");
    const auto leeAccess = Access(lee, roomId, "pw");  // unconfirmed: the room is full now
    ASSERT_EQ(leeAccess.status, ResponseStatus::Success);
    // Kim's confirmed place and Lee's unconfirmed one make 1 + 1 = 2, the limit, so Park finds no
    // place although only one player has entered.
    const auto full = Access(park, roomId, "pw");
    EXPECT_EQ(full.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(full.Text(), "Room is already full");

    // Asking again while unconfirmed gives the same access, without asking the room's server.
    const int asked = checks;
    const auto again = Access(lee, roomId, "pw");
    EXPECT_EQ(again.As<RoomAccessPacket>().Token, leeAccess.As<RoomAccessPacket>().Token);
    EXPECT_EQ(checks, asked);
}

TEST_F(RoomsModuleTest, ARoomServerRefusalReachesTheClient) {
    const std::int32_t roomId = Register();
    Client kim = Player("Kim");
    refusal = "map is closing";
    const auto answer = Access(kim, roomId);
    // The room's server answered Failed; the client sees Unauthorized, with the server's text
    // unchanged.
    EXPECT_EQ(answer.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(answer.Text(), "map is closing");
    EXPECT_EQ(lastCheck.Username, "Kim");
    refusal.clear();
    EXPECT_EQ(Access(kim, roomId).status, ResponseStatus::Success);  // a failed request leaves nothing behind
}

TEST_F(RoomsModuleTest, MapRoomsRefuseUsersAskingThemselves) {
    RoomOptions options;
    options.AllowUsersRequestAccess = false;
    const std::int32_t roomId = Register(options);
    Client kim = Player("Kim");
    EXPECT_EQ(Access(kim, roomId).status, ResponseStatus::Unauthorized);
    // The master refuses by the room's option alone and does not trouble the room's server.
    EXPECT_EQ(checks, 0);
    // Other modules ask on the player's behalf.
    std::optional<RoomAccessPacket> access;
    // Asking on the room object passes by the option that stopped the client. The room's server is
    // still asked, so its pump is needed before the callback runs, but the player's connection
    // takes no part.
    rooms->GetRoom(roomId)->GetAccess(kim.serverEnd, [&](const auto& given, const auto&) { access = given; });
    server.Pump();
    EXPECT_TRUE(access);
}

TEST_F(RoomsModuleTest, TokensAreUsedOnceAndLapseOnTheMonotonicClock) {
    const std::int32_t roomId = Register();
    Client kim = Player("Kim"), lee = Player("Lee");
    ASSERT_EQ(Access(kim, roomId).status, ResponseStatus::Success);

    const auto confirmed = Validate(server, roomId, "token-1");
    ASSERT_EQ(confirmed.status, ResponseStatus::Success);
    EXPECT_EQ(confirmed.As<UsernameAndPeerIdPacket>().Username, "Kim");
    // The id is the one the master gave to the player's connection, and the room's server hands it
    // back later to report that the player left.
    EXPECT_EQ(confirmed.As<UsernameAndPeerIdPacket>().PeerId, kim.serverEnd->Id());
    // The first validation took the token out of the unconfirmed ones, so the same token finds
    // nothing.
    const auto reused = Validate(server, roomId, "token-1");
    EXPECT_EQ(reused.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(reused.Text(), "Failed to confirm the access");

    // Kept at 10 s, gone at 11 s (the clean-up runs once a second).
    ASSERT_EQ(Access(lee, roomId).status, ResponseStatus::Success);
    // Ten steps of one second keep Lee's access, the eleventh drops it. The count is read from the
    // room, because a validation in between would use the token up.
    engine::Application::RunFrames(10, 1.0);
    EXPECT_EQ(rooms->GetRoom(roomId)->UnconfirmedCount(), 1u);
    engine::Application::RunFrames(1, 1.0);
    EXPECT_EQ(rooms->GetRoom(roomId)->UnconfirmedCount(), 0u);
    EXPECT_EQ(Validate(server, roomId, "token-2").status, ResponseStatus::Unauthorized);
}

TEST_F(RoomsModuleTest, AGonePlayerUsesItsTokenUpAndLeavingIsAlwaysAnswered) {
    const std::int32_t roomId = Register();
    {
        Client kim = Player("Kim");
        ASSERT_EQ(Access(kim, roomId).status, ResponseStatus::Success);
        // The access was granted and not yet confirmed when its player goes.
        kim.peer->Disconnect("gone");
    }
    // The token was genuine, but there is no connected player left to confirm. Afterwards the room
    // has no unconfirmed access, so the place is not held for someone who is gone.
    EXPECT_EQ(Validate(server, roomId, "token-1").status, ResponseStatus::Unauthorized);
    EXPECT_EQ(rooms->GetRoom(roomId)->UnconfirmedCount(), 0u);
    PlayerLeftRoomPacket left;
    left.RoomId = roomId;
    // No player with this id is in the room, and the report still succeeds, so a room's server may
    // report a departure twice.
    left.PeerId = 12345;
    EXPECT_EQ(server.Request(KelOpCodes::PlayerLeftRoom, Bytes(left)).status, ResponseStatus::Success);
}

TEST_F(RoomsModuleTest, APlayerInOneRoomIsRefusedAnother) {
    const std::int32_t first = Register(), second = Register();
    Client kim = Player("Kim");
    ASSERT_EQ(Access(kim, first).status, ResponseStatus::Success);
    // Only the confirmation puts Kim into the first room; from then on the second one refuses.
    ASSERT_EQ(Validate(server, first, "token-1").status, ResponseStatus::Success);
    EXPECT_EQ(Access(kim, second).status, ResponseStatus::Unauthorized);
    PlayerLeftRoomPacket left;
    left.RoomId = first;
    left.PeerId = kim.serverEnd->Id();
    server.Request(KelOpCodes::PlayerLeftRoom, Bytes(left));
    // The report of the departure has cleared the player's place in the first room, so the same
    // request now passes.
    EXPECT_EQ(Access(kim, second).status, ResponseStatus::Success);
}

TEST_F(RoomsModuleTest, TheServersDisconnectionDestroysEachOfItsRooms) {
    Register();
    Register();
    int destroyed = 0;
    rooms->RoomDestroyed.Subscribe([&](const auto&) { ++destroyed; });
    SocketOf(*host).Drop(server.serverEnd);
    server.serverEnd->Disconnect("gone");
    // One event for each of the two rooms this connection registered, and none is left in the
    // list.
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(rooms->GetAllRooms().empty());
}

}  // namespace
}  // namespace zarvo
