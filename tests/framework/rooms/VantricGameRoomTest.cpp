// The game room over an in-process stand-in of the game port, against a master played by
// the far end of an in-memory connection: registration options and the spawn finalisation,
// then admission of game connections by token with every way it can fail.
#include "framework/rooms/VantricGameRoom.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/time/ManualClock.hpp"
#include "framework/client/KelAuthServer.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/client/KelSpawnersServer.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/PlayerLeftRoomPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

// The game port's stand-in: connections made and closed by the test. Like a transport
// whose peer slots are recycled, it gives a new connection the lowest id that no open
// connection holds, so a closed connection's id comes back with the next one.
class StandInConnection final : public IGameConnection {
public:
    // The layer is kept by reference and used again in Disconnect, so it must outlive the
    // connection's last open moment.
    StandInConnection(std::int32_t id, IGameServerLayer& layer, std::string address)
        : id_(id), layer_(layer), address_(std::move(address)) {}
    std::int32_t Id() const override { return id_; }
    std::string Address() const override { return address_; }
    void Admitted() override { admitted = true; }
    bool admitted = false;
    bool IsOpen() const override { return open_; }
    // The flag drops before Closed is raised: a handler that disconnects again returns at once,
    // and the id already counts as free. Closed is therefore raised at most once per connection.
    void Disconnect() override {
        if (!open_) return;
        open_ = false;
        layer_.Closed.Invoke(Self());
    }
    std::shared_ptr<IGameConnection> Self();
    // Weak, because a strong pointer to itself would keep the connection alive for ever. Accept
    // fills it in; until then Self() gives null.
    std::weak_ptr<StandInConnection> self;

private:
    std::int32_t id_;
    IGameServerLayer& layer_;
    std::string address_;
    bool open_ = true;
};
std::shared_ptr<IGameConnection> StandInConnection::Self() { return self.lock(); }

class StandInLayer final : public IGameServerLayer {
public:
    bool StartServer(std::int32_t port, bool) override {
        port_ = port;
        return true;
    }
    std::int32_t Port() const override { return port_; }
    // The connection can name itself and is listed before Accepted is raised, so a handler may
    // already disconnect it or accept another.
    std::shared_ptr<StandInConnection> Accept(const std::string& address = "10.1.0.1") {
        // Counts up from 1 to the first free id: with 1 and 3 open, the new connection gets 2.
        std::int32_t id = 1;
        while (IdInUse(id)) ++id;
        auto connection = std::make_shared<StandInConnection>(id, *this, address);
        connection->self = connection;
        made_.push_back(connection);
        Accepted.Invoke(connection);
        return connection;
    }
    // Raises the event directly, as if the peer had sent the token; it does not look at whether
    // the connection is still open.
    void Token(const std::shared_ptr<StandInConnection>& connection, const std::string& token) {
        AccessMessage.Invoke(connection, token);
    }

private:
    // Entries stay in the list after a close, so a match needs a connection that is both alive and
    // open. The weak pointers keep the list from prolonging a connection's life.
    bool IdInUse(std::int32_t id) const {
        for (const auto& weak : made_)
            if (auto c = weak.lock(); c && c->IsOpen() && c->Id() == id) return true;
        return false;
    }
    std::int32_t port_ = 0;
    std::vector<std::weak_ptr<StandInConnection>> made_;
};

class VantricGameRoomTest : public ::testing::Test {
protected:
    // The engine and the shared timer are reset first so nothing scheduled by an earlier test
    // fires here. The room gets its interfaces, clock and layer before any test starts it.
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        STimer::ResetForTests();
        socket->Open();
        // Subscribes at the far end of the socket, so Master receives what the room sends and its
        // answers travel back the same way.
        socket->Remote()->MessageReceived().Subscribe(
            [this](const std::shared_ptr<IIncommingMessage>& message) { Master(message); });
        room = &engine::GameObject::Create("Room").AddComponent<VantricGameRoom>();
        room->UseApis(rooms, auth);
        room->Clock = clock;
        room->UseLayer(&layer);
        room->Name = "Forest";
        room->PublicIp = "10.0.0.5";
        room->MapName = "Dark Forest";
    }
    // The spawn task is a static member and would outlive the fixture, giving the next test's room
    // this test's options.
    void TearDown() override {
        VantricGameRoom::SpawnTaskController.reset();
        engine::Application::Reset();
        STimer::ResetForTests();
    }

    // The master: registration, confirmation by the tokens it knows, accounts by peer id.
    void Master(const std::shared_ptr<IIncommingMessage>& message) {
        // Recorded before any answer is chosen, so requests that are held or refused are counted
        // too.
        received[message->OpCode()].push_back(message->AsBytes());
        switch (message->OpCode()) {
            case KelOpCodes::RegisterRoom:
                // The room id is 4 in these tests; the finalisation, validation and leave packets
                // are checked against it.
                return message->Respond(std::int32_t{4}, ResponseStatus::Success);
            case KelOpCodes::ValidateRoomAccess: {
                // Held requests get no answer here; a test responds to them later, to place the
                // answer after a time-out or a disconnect.
                if (holdValidation) return held.push_back(message);
                RoomAccessValidatePacket packet;
                message->Deserialize(packet);
                auto it = tokens.find(packet.Token);
                if (it == tokens.end())
                    return message->Respond("Failed to confirm the access", ResponseStatus::Unauthorized);
                UsernameAndPeerIdPacket user;
                user.PeerId = it->second.first;
                user.Username = it->second.second;
                return message->Respond(user, ResponseStatus::Success);
            }
            case KelOpCodes::GetPeerAccountInfo: {
                const std::int32_t peerId = message->AsInt();
                // Peer 99 belongs to t-ghost: its token is confirmed but its account is not, which
                // reaches the failure between the two steps.
                if (peerId == 99) return message->Respond("no such peer", ResponseStatus::Failed);
                PeerAccountInfoPacket info;
                info.PeerId = peerId;
                // Finds the name by peer id. Peer 7 has two tokens, both with the name Kim, so
                // either match gives the same result.
                for (const auto& [token, user] : tokens)
                    if (user.first == peerId) info.Username = user.second;
                return message->Respond(info, ResponseStatus::Success);
            }
            default:
                return message->Respond(ResponseStatus::Success);
        }
    }
    void Register() {
        room->OnServerStarted(1500);
        socket->Pump();
        ASSERT_TRUE(room->IsRoomRegistered);
    }
    // One call is enough for a whole admission: the confirmation, the account request that follows
    // it and both answers.
    void Pump() { socket->Pump(); }
    // Decodes the leave reports the master has received so far. With none, the map lookup creates
    // an empty entry and the list is empty.
    std::vector<PlayerLeftRoomPacket> Left() {
        std::vector<PlayerLeftRoomPacket> list;
        for (const auto& bytes : received[KelOpCodes::PlayerLeftRoom]) {
            PlayerLeftRoomPacket packet;
            EndianBinaryReader reader(bytes);
            packet.FromBinaryReader(reader);
            list.push_back(packet);
        }
        return list;
    }

    test::LogCapture logs;
    // Drives the room's rate windows, while its time-outs run on STimer; a test can move one
    // without the other.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    // Declared before the three interfaces below because members are initialised in order and each
    // of them takes this socket.
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    KelRoomsServer rooms{socket};
    KelAuthServer auth{socket};
    KelSpawnersServer spawners{socket, true};
    StandInLayer layer;
    VantricGameRoom* room = nullptr;
    // Token to peer id and user name. Two tokens share peer 7 so that one user can be admitted
    // twice.
    std::map<std::string, std::pair<std::int32_t, std::string>> tokens{
        {"t-kim", {7, "Kim"}}, {"t-kim2", {7, "Kim"}}, {"t-lee", {8, "Lee"}}, {"t-ghost", {99, "Ghost"}}};
    std::map<std::int16_t, std::vector<std::vector<std::uint8_t>>> received;
    bool holdValidation = false;
    std::vector<std::shared_ptr<IIncommingMessage>> held;
};

TEST_F(VantricGameRoomTest, ASpawnedRoomRegistersItsOptionsAndFinishesItsTask) {
    // Must be in place before Register, since the room takes its options from the task when it
    // registers.
    VantricGameRoom::SpawnTaskController = std::make_shared<SpawnTaskController>(
        spawners, 3, StringDictionary{{"kel.maxPlayers", "12"}, {"kel.roomName", "Cave"}, {"magicProperty", "7"}},
        socket);
    Register();
    RoomOptions options;
    EndianBinaryReader reader(received[KelOpCodes::RegisterRoom].at(0));
    options.FromBinaryReader(reader);
    // The task's values win over the fixture's: Cave replaces Forest. The task gives no map name,
    // so Dark Forest stays.
    EXPECT_EQ(options.Name, "Cave");
    EXPECT_EQ(options.MaxPlayers, 12);
    EXPECT_EQ(options.RoomIp, "10.0.0.5");
    EXPECT_EQ(options.RoomPort, 1500);
    // The test sets no time-out, so this is the room's default; the time-out steps in a later test
    // count on the same 10 seconds.
    EXPECT_EQ(options.AccessTimeoutPeriod, 10.0f);
    ASSERT_TRUE(options.Properties);
    EXPECT_EQ(options.Properties->at("kel.mapName"), "Dark Forest");
    EXPECT_EQ(options.Properties->at("magicProperty"), "7");
    EXPECT_TRUE(options.Properties->contains("kel.sceneName"));

    SpawnFinalizationPacket finish;
    EndianBinaryReader finishReader(received[KelOpCodes::CompleteSpawnProcess].at(0));
    finish.FromBinaryReader(finishReader);
    EXPECT_EQ(finish.SpawnId, 3);
    EXPECT_EQ(finish.FinalizationData, (StringDictionary{{"kel.roomId", "4"}, {"kel.roomPsw", ""}}));
}

TEST_F(VantricGameRoomTest, LosingTheMasterEndsOnlyTheRoomsOwnServer) {
    // A client's copy of the map scene holds an unregistered room: its log-out stays a log-out.
    socket->Disconnect();
    EXPECT_FALSE(engine::Application::QuitRequested());
    socket->Open();
    Register();
    socket->Disconnect();
    // The same disconnect as before, but now the room is registered, and that is what makes it
    // quit.
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_EQ(logs.Messages("VantricGameRoom", LogLevel::Error),
              std::vector<std::string>{"Lost the connection to the master: quitting"});
}

TEST_F(VantricGameRoomTest, AMaxPlayersThatIsNotANumberKeepsTheSetting) {
    // The value starts with digits on purpose: a parser that stops at the first bad character
    // would accept 12. The whole text must be a number, or the setting of 5 stays.
    VantricGameRoom::SpawnTaskController =
        std::make_shared<SpawnTaskController>(spawners, 3, StringDictionary{{"kel.maxPlayers", "12x"}}, socket);
    Register();
    EXPECT_EQ(room->MaxPlayers, 5);
}

TEST_F(VantricGameRoomTest, AConfirmedTokenAdmitsAndLeavingIsReportedOnce) {
    Register();
    auto connection = layer.Accept();
    layer.Token(connection, "t-kim");
    Pump();
    RoomAccessValidatePacket validate;
    EndianBinaryReader reader(received[KelOpCodes::ValidateRoomAccess].at(0));
    validate.FromBinaryReader(reader);
    EXPECT_EQ(validate.Token, "t-kim");
    EXPECT_EQ(validate.RoomId, 4);
    ASSERT_NE(room->GetPlayer("Kim"), nullptr);
    EXPECT_EQ(room->PlayersByPeerId.at(7)->Connection, connection);
    // The flag is set when the room calls Admitted() on the connection, so it shows that the port
    // was told as well.
    EXPECT_TRUE(connection->admitted);

    // The close reaches the room inside this call; the Pump after it carries the leave report to
    // the master.
    connection->Disconnect();
    Pump();
    EXPECT_TRUE(room->PlayersByUsername.empty());
    EXPECT_TRUE(room->PlayersByConnectionId.empty());
    ASSERT_EQ(Left().size(), 1u);
    EXPECT_EQ(Left()[0].PeerId, 7);
    EXPECT_EQ(Left()[0].RoomId, 4);
}

TEST_F(VantricGameRoomTest, ConnectionsThatAreNotAdmittedAreClosed) {
    // Before the room is registered.
    auto early = layer.Accept();
    // No Pump follows: the room closes the connection within the call, without waiting for the
    // master.
    layer.Token(early, "t-kim");
    EXPECT_FALSE(early->IsOpen());
    Register();

    // A token the master refuses.
    auto refused = layer.Accept();
    layer.Token(refused, "t-nobody");
    Pump();
    EXPECT_FALSE(refused->IsOpen());
    EXPECT_EQ(logs.Messages("VantricGameRoom", LogLevel::Error),
              (std::vector<std::string>{"Received an access token before the room was registered",
                                        "Failed to confirm access token:Failed to confirm the access"}));

    // An account that cannot be fetched: closed, and the master hears the player left.
    auto ghost = layer.Accept();
    layer.Token(ghost, "t-ghost");
    Pump();
    EXPECT_FALSE(ghost->IsOpen());
    // The master had confirmed this token and so counts the player in. The two connections before
    // it were never confirmed and add no report.
    EXPECT_EQ(Left().size(), 1u);

    // A second token on an admitted connection.
    auto twice = layer.Accept();
    layer.Token(twice, "t-lee");
    Pump();
    ASSERT_NE(room->GetPlayer("Lee"), nullptr);
    // The token itself is a good one, so the close comes from its being the second. It happens
    // inside the call, and Lee's entry goes with it.
    layer.Token(twice, "t-kim");
    EXPECT_FALSE(twice->IsOpen());
    EXPECT_EQ(room->GetPlayer("Lee"), nullptr);

    // No token within the token time-out, and a token not confirmed within the access time-out.
    auto silent = layer.Accept();
    // Set before the token is sent, so the master keeps the request and the confirmation stays
    // pending.
    holdValidation = true;
    auto unconfirmed = layer.Accept();
    layer.Token(unconfirmed, "t-kim");
    Pump();
    // Both connections start at 0. At 4.9 both are open; at 5.1 the silent one has passed its 5
    // seconds; at 9.9 the unconfirmed one still waits; at 10.1 it has passed its 10.
    STimer::Instance().Update(4.9);
    EXPECT_TRUE(silent->IsOpen());
    STimer::Instance().Update(0.2);
    EXPECT_FALSE(silent->IsOpen());
    EXPECT_TRUE(unconfirmed->IsOpen());
    STimer::Instance().Update(4.8);
    EXPECT_TRUE(unconfirmed->IsOpen());
    STimer::Instance().Update(0.2);
    EXPECT_FALSE(unconfirmed->IsOpen());
    EXPECT_TRUE(room->PlayersByConnectionId.empty());
    EXPECT_FALSE(silent->admitted || unconfirmed->admitted);
    held.at(0)->Respond("too late", ResponseStatus::Failed);  // the answer finds the connection gone
    Pump();
    EXPECT_TRUE(room->PlayersByConnectionId.empty());
}

TEST_F(VantricGameRoomTest, TokensAreConfirmedAFewAtATimePerAddressAndTheirLinesAreRateLimited) {
    Register();
    const auto askedOfMaster = [&] { return received[KelOpCodes::ValidateRoomAccess].size(); };
    // The clock stands still during the loop, so the 20 attempts fall into one window of the
    // address. Each is asked of the master and refused.
    for (int i = 0; i < 20; ++i) {
        auto forged = layer.Accept("10.9.9.9");
        layer.Token(forged, "forged-" + std::to_string(i));
        Pump();
        EXPECT_FALSE(forged->IsOpen());
    }
    EXPECT_EQ(askedOfMaster(), 20u);
    auto over = layer.Accept("10.9.9.9");
    layer.Token(over, "forged-over");
    Pump();
    EXPECT_FALSE(over->IsOpen());
    EXPECT_EQ(askedOfMaster(), 20u) << "refused without asking the master";

    // Another address is served meanwhile.
    auto player = layer.Accept("10.1.0.2");
    layer.Token(player, "t-lee");
    Pump();
    EXPECT_NE(room->GetPlayer("Lee"), nullptr);

    // Closing lines may be errors or warnings, so both levels are counted. The warnings are
    // appended after the errors, so the order is not that of writing.
    const auto lines = [&] {
        auto all = logs.Messages("VantricGameRoom", LogLevel::Error);
        for (const auto& warn : logs.Messages("VantricGameRoom", LogLevel::Warn)) all.push_back(warn);
        return all;
    };
    // The 21 are the 20 refused tokens and the one over the limit; Lee was admitted and adds no
    // line.
    EXPECT_EQ(lines().size(), 5u);  // of 21 closed connections
    clock->Advance(10);
    auto later = layer.Accept("10.9.9.9");
    layer.Token(later, "forged-later");
    Pump();
    // 20 refused tokens, one for Lee and this one make 22; the one over the limit never reached
    // the master.
    EXPECT_EQ(askedOfMaster(), 22u) << "the address's window is over";
    const auto written = logs.Messages("VantricGameRoom", LogLevel::Error);
    ASSERT_FALSE(written.empty());
    // The first line of the new window carries the count left out before: 21 closed less 5 written
    // is 16.
    EXPECT_EQ(written.back(), "Failed to confirm access token:Failed to confirm the access (16 more closed "
                              "connections not logged)");
}

TEST_F(VantricGameRoomTest, AConnectionGoneBeforeItsConfirmationIsNotAdmitted) {
    Register();
    holdValidation = true;
    auto connection = layer.Accept();
    layer.Token(connection, "t-kim");
    Pump();
    // Closes while the master's answer is still outstanding, so the room must drop the admission
    // when the answer comes.
    connection->Disconnect();
    // The layer reuses the id for a new connection that sends nothing.
    auto reused = layer.Accept();
    // With the old connection closed, the lowest free id is the same again. Without this match the
    // test could not show that the room tells the two connections apart by more than their id.
    ASSERT_EQ(reused->Id(), connection->Id());
    holdValidation = false;
    UsernameAndPeerIdPacket user;
    user.PeerId = 7;
    user.Username = "Kim";
    // The confirmation succeeds, so the master now counts Kim in; that is why one leave report is
    // expected although nobody was admitted.
    held.at(0)->Respond(user, ResponseStatus::Success);
    Pump();
    EXPECT_TRUE(room->PlayersByUsername.empty());
    ASSERT_EQ(Left().size(), 1u);
    EXPECT_EQ(Left()[0].PeerId, 7);
    // The room stops before the account request, as there is no connection left to admit.
    EXPECT_TRUE(received[KelOpCodes::GetPeerAccountInfo].empty());
    EXPECT_TRUE(reused->IsOpen()) << "the newcomer under the old id is left alone";
}

TEST_F(VantricGameRoomTest, AUserAdmittedAgainLeavesThroughTheOlderConnection) {
    Register();
    auto first = layer.Accept();
    layer.Token(first, "t-kim");
    Pump();
    auto second = layer.Accept();
    // A different token for the same peer 7, so the master confirms it and the room meets a user
    // it already holds.
    layer.Token(second, "t-kim2");
    Pump();
    EXPECT_FALSE(first->IsOpen());
    ASSERT_NE(room->GetPlayer("Kim"), nullptr);
    // Closing the first connection must not take the newer entry with it: Kim now points to the
    // second, and one connection is left in the map.
    EXPECT_EQ(room->GetPlayer("Kim")->Connection, second);
    EXPECT_EQ(room->PlayersByConnectionId.size(), 1u);
    // The master still counts the user in: the older connection's end is not reported.
    EXPECT_TRUE(Left().empty());
}

}  // namespace
}  // namespace zarvo
