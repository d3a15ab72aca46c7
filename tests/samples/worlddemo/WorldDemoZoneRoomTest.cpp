// The world demo's zone room against a master played by the far end of an in-memory
// connection: the zone name in its registration, the quit rules of a zone server, the
// teleport position an access carries to the arriving player, and teleport requests.
#include "samples/worlddemo/WorldDemoZoneRoom.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/client/KelAuthServer.hpp"
#include "framework/client/KelRoomsServer.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "samples/worlddemo/WorldDemoOpCodes.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo::worlddemo {
namespace {

class OpenConnection final : public IGameConnection {
public:
    std::int32_t Id() const override { return 1; }
    bool IsOpen() const override { return open; }
    void Disconnect() override { open = false; }
    bool open = true;
};

class WorldDemoZoneRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        STimer::ResetForTests();
        if (!socket->IsConnected()) socket->Open();
        masterToken = socket->Remote()->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() == KelOpCodes::RegisterRoom) {
                registrations.push_back(message->Deserialize(*std::make_unique<RoomOptions>()));
                return message->Respond(std::int32_t{4}, ResponseStatus::Success);
            }
            if (message->OpCode() == WorldDemoOpCodes::TeleportRequest) return teleports.push_back(message);
            message->Respond(ResponseStatus::Success);
        });
        room = &engine::GameObject::Create("Room").AddComponent<WorldDemoZoneRoom>();
        room->UseApis(rooms, auth);
        room->ZoneId = "Main";
    }
    void TearDown() override {
        socket->Remote()->MessageReceived().Unsubscribe(masterToken);
        registrations.clear();
        engine::Application::Reset();
        STimer::ResetForTests();
    }
    void Register() {
        room->OnServerStarted(1500);
        socket->Pump();
        ASSERT_TRUE(room->IsRoomRegistered);
    }
    // The master asks for an access for Kim with these properties.
    std::optional<RoomAccessPacket> Check(const StringDictionary& properties) {
        RoomAccessProvideCheckPacket check;
        check.RoomId = 4;
        check.PeerId = 7;
        check.Username = "Kim";
        check.Properties = properties;
        std::optional<RoomAccessPacket> access;
        socket->Remote()->SendMessage(KelOpCodes::ProvideRoomAccessCheck, check,
                                      [&](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& answer) {
                                          if (status == ResponseStatus::Success)
                                              access = answer->Deserialize(*std::make_unique<RoomAccessPacket>());
                                      });
        socket->Pump();
        return access;
    }
    VantricGameRoom::PlayerPtr Kim() {
        PeerAccountInfoPacket info;
        info.PeerId = 7;
        info.Username = "Kim";
        return std::make_shared<VantricKelPlayer>(connection, info);
    }

    test::LogCapture logs;
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    KelRoomsServer rooms{socket};
    KelAuthServer auth{socket};
    WorldDemoZoneRoom* room = nullptr;
    std::shared_ptr<OpenConnection> connection = std::make_shared<OpenConnection>();
    std::uint64_t masterToken = 0;
    std::vector<RoomOptions> registrations;
    std::vector<std::shared_ptr<IIncommingMessage>> teleports;
};

TEST_F(WorldDemoZoneRoomTest, TheRoomRegistersItsZoneName) {
    Register();
    ASSERT_EQ(registrations.size(), 1u);
    ASSERT_TRUE(registrations[0].Properties);
    EXPECT_EQ(registrations[0].Properties->at("ZoneName"), "Main");
    EXPECT_TRUE(registrations[0].Properties->contains("kel.sceneName"));
    EXPECT_FALSE(engine::Application::QuitRequested());
}

TEST_F(WorldDemoZoneRoomTest, AZoneWithoutNameRegistersWithoutOneAndQuitsWhenSetTo) {
    for (const bool quit : {false, true}) {
        TearDown();
        SetUp();
        registrations.clear();
        room->ZoneId.clear();
        room->QuitAppIfDisconnected = quit;
        room->OnServerStarted(1500);
        socket->Pump();
        ASSERT_EQ(registrations.size(), 1u);
        EXPECT_FALSE(registrations[0].Properties->contains("ZoneName"));
        EXPECT_EQ(engine::Application::QuitRequested(), quit);
        EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).back(), "Invalid zone name");
    }
}

TEST_F(WorldDemoZoneRoomTest, AZoneServerQuitsWithoutItsMasterOrARegistration) {
    enum class Step { Nothing, Register, DropBefore, DropAfter };
    const struct {
        const char* name;
        bool serverRules;
        Step step;
        double seconds;  // after the first frame
        bool quits;
    } cases[] = {
        {"registered in time", true, Step::Register, 11, false},
        {"never registered", true, Step::Nothing, 9.5, false},
        {"never registered, past the time-out", true, Step::Nothing, 10.5, true},
        {"master lost before registering", true, Step::DropBefore, 1, true},
        {"master lost once registered", true, Step::DropAfter, 1, true},
        {"a client's copy of the zone", false, Step::Nothing, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        room->UseServerRules(c.serverRules);
        engine::Application::RunFrames(1, 0.0);
        if (c.step == Step::Register || c.step == Step::DropAfter) Register();
        if (c.step == Step::DropBefore || c.step == Step::DropAfter) socket->Disconnect();
        engine::Application::RunFrames(static_cast<int>(c.seconds * 2), 0.5);
        EXPECT_EQ(engine::Application::QuitRequested(), c.quits);
    }
}

TEST_F(WorldDemoZoneRoomTest, ATeleportPositionRidesOnTheAccessToTheArrivingPlayer) {
    Register();
    const auto placed = Check({{"ZonePos", "1.5,0,-2"}});
    ASSERT_TRUE(placed);
    ASSERT_TRUE(placed->Properties);
    EXPECT_EQ(placed->Properties->at("ZonePos"), "1.5,0,-2");
    EXPECT_EQ(placed->Properties->at("ZoneName"), "Main");
    EXPECT_EQ(room->TakeArrivalPosition("Kim"), (WorldDemoZoneRoom::Position{1.5f, 0, -2}));
    EXPECT_EQ(room->TakeArrivalPosition("Kim"), std::nullopt);

    for (const StringDictionary& properties : {StringDictionary{}, StringDictionary{{"ZonePos", "1,2"}}}) {
        const auto plain = Check(properties);
        ASSERT_TRUE(plain);
        EXPECT_FALSE(plain->Properties->contains("ZonePos"));
        EXPECT_EQ(room->TakeArrivalPosition("Kim"), std::nullopt);
    }
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Warn), std::vector<std::string>{"Ignored a malformed zone position: 1,2"});
}

TEST_F(WorldDemoZoneRoomTest, OneTeleportPerUserAtATimeAndItsAnswerDecides) {
    Register();
    const auto kim = Kim();
    room->TeleportPlayerToAnotherZone(kim, "Secondary", {1, 2.5f, -3});
    room->TeleportPlayerToAnotherZone(kim, "Secondary", {1, 2.5f, -3});
    socket->Pump();
    ASSERT_EQ(teleports.size(), 1u);
    const auto request = teleports[0]->Deserialize(*std::make_unique<TeleportRequestPacket>());
    EXPECT_EQ(request.Username, "Kim");
    EXPECT_EQ(request.ZoneName, "Secondary");
    EXPECT_EQ(request.Position, "1,2.5,-3");
    EXPECT_TRUE(room->IsTeleportPending("Kim"));

    teleports[0]->Respond("Zone was not found", ResponseStatus::Failed);
    socket->Pump();
    EXPECT_FALSE(room->IsTeleportPending("Kim"));
    EXPECT_TRUE(connection->open);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              std::vector<std::string>{"Failed to teleport user 'Kim' to zone 'Secondary': Zone was not found"});

    room->TeleportPlayerToAnotherZone(kim, "Secondary", {0, 0, 0});
    socket->Pump();
    ASSERT_EQ(teleports.size(), 2u);
    teleports[1]->Respond(ResponseStatus::Success);
    socket->Pump();
    EXPECT_FALSE(connection->open);  // the client goes for its new access
}

}  // namespace
}  // namespace zarvo::worlddemo
