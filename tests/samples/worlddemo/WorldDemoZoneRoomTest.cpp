// The world demo's zone room against a master played by the far end of an in-memory
// connection: the zone name in its registration, the quit rules of a zone server, the
// teleport position an access carries to the arriving player, teleport requests, and the
// portal that a coin-game player walks into.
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
#include "engine/RegisterClientComponents.hpp"
#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/physics3d/Collider3D.hpp"
#include "engine/physics3d/Physics3D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "samples/coingame/MiniPlayerController.hpp"
#include "samples/worlddemo/WorldDemoOpCodes.hpp"
#include "samples/worlddemo/ZonePortal.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo::worlddemo {
namespace {

// Disconnecting just clears `open`, which lets a test read afterwards whether the room dropped the
// player.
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
        // With the manual clock, time moves only as far as RunFrames is told, so the time-out
        // cases need no real waiting.
        engine::Application::UseManualClock();
        STimer::ResetForTests();
        // The socket is a fixture member and survives when a test calls TearDown and SetUp itself.
        // It is reopened only if the previous case dropped it.
        if (!socket->IsConnected()) socket->Open();
        masterToken = socket->Remote()->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() == KelOpCodes::RegisterRoom) {
                registrations.push_back(message->Deserialize(*std::make_unique<RoomOptions>()));
                // The id 4 given out here is the one Check later uses to address the room.
                return message->Respond(std::int32_t{4}, ResponseStatus::Success);
            }
            // Teleport requests are kept unanswered, so a test can look at the pending state and
            // then choose the answer itself.
            if (message->OpCode() == WorldDemoOpCodes::TeleportRequest) return teleports.push_back(message);
            message->Respond(ResponseStatus::Success);
        });
        room = &engine::GameObject::Create("Room").AddComponent<WorldDemoZoneRoom>();
        room->UseApis(rooms, auth);
        room->ZoneId = "Main";
    }
    void TearDown() override {
        // Some tests run SetUp several times on the same socket. Without this step the old handler
        // would stay subscribed, and each registration would be recorded and answered twice.
        socket->Remote()->MessageReceived().Unsubscribe(masterToken);
        registrations.clear();
        engine::Application::Reset();
        STimer::ResetForTests();
    }
    void Register() {
        // Sends the registration; the pump that follows carries it to the master's end and brings
        // the answer back.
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
        // Stays empty if the room refuses. The callback writes to this local by reference, which
        // relies on the answer arriving within the pump below, before the function returns.
        std::optional<RoomAccessPacket> access;
        socket->Remote()->SendMessage(KelOpCodes::ProvideRoomAccessCheck, check,
                                      [&](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& answer) {
                                          if (status == ResponseStatus::Success)
                                              access = answer->Deserialize(*std::make_unique<RoomAccessPacket>());
                                      });
        socket->Pump();
        return access;
    }
    // Returns a new player object per call, but all of them share the fixture's connection, so
    // dropping one of them shows in `connection->open`. The peer id and name match those used in
    // Check.
    VantricGameRoom::PlayerPtr Kim() {
        PeerAccountInfoPacket info;
        info.PeerId = 7;
        info.Username = "Kim";
        return std::make_shared<VantricKelPlayer>(connection, info);
    }

    test::LogCapture logs;
    // Must be declared before `rooms` and `auth`: members are initialized in declaration order,
    // and both are built from this socket.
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
    // The scene name must be registered along with the zone name, and a valid registration must
    // not ask the application to quit.
    EXPECT_TRUE(registrations[0].Properties->contains("kel.sceneName"));
    EXPECT_FALSE(engine::Application::QuitRequested());
}

TEST_F(WorldDemoZoneRoomTest, AZoneWithoutNameRegistersWithoutOneAndQuitsWhenSetTo) {
    for (const bool quit : {false, true}) {
        // Undoes the SetUp that gtest, or the previous pass, has already run, so both values of
        // the flag meet a fresh room.
        TearDown();
        SetUp();
        registrations.clear();
        room->ZoneId.clear();
        room->QuitAppIfDisconnected = quit;
        room->OnServerStarted(1500);
        socket->Pump();
        ASSERT_EQ(registrations.size(), 1u);
        // The nameless room still registers, simply without the property; the quit request then
        // follows QuitAppIfDisconnected.
        EXPECT_FALSE(registrations[0].Properties->contains("ZoneName"));
        EXPECT_EQ(engine::Application::QuitRequested(), quit);
        // The log capture is not renewed between passes, so only the latest error is compared.
        EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).back(), "Invalid zone name");
    }
}

TEST_F(WorldDemoZoneRoomTest, AZoneServerQuitsWithoutItsMasterOrARegistration) {
    enum class Step { Nothing, Register, DropBefore, DropAfter };
    // The seconds 9.5 and 10.5 bracket the registration time-out: an unregistered server is still
    // running at the first and has asked to quit by the second. Losing the master ends a zone
    // server whether or not it was registered, while a client's copy waits 30 seconds without
    // quitting.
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
        // Set before the first frame, so the room already starts under the chosen rules.
        room->UseServerRules(c.serverRules);
        // A frame of zero length lets the room start without using up any of the time-out.
        engine::Application::RunFrames(1, 0.0);
        if (c.step == Step::Register || c.step == Step::DropAfter) Register();
        // Coming after the registration line, this gives DropAfter a registered room, while
        // DropBefore has skipped that step.
        if (c.step == Step::DropBefore || c.step == Step::DropAfter) socket->Disconnect();
        // Runs half-second frames, so 9.5 seconds become 19 frames and 10.5 become 21.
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
    // The room adds its own zone name next to the position it passes on.
    EXPECT_EQ(placed->Properties->at("ZoneName"), "Main");
    const auto kim = Kim();
    // The position was remembered under the user name when the access was checked. Reading it also
    // removes it, so a later arrival without a teleport does not land there again.
    const auto arrival = room->ArrivalPosition(*kim);
    ASSERT_TRUE(arrival);
    EXPECT_EQ(*arrival, (engine::Vector3{1.5f, 0, -2}));
    EXPECT_EQ(room->ArrivalPosition(*kim), std::nullopt);  // taken once

    // A missing position and one with two numbers instead of three have the same effect: the
    // access is granted without "ZonePos" and nothing is remembered for Kim.
    for (const StringDictionary& properties : {StringDictionary{}, StringDictionary{{"ZonePos", "1,2"}}}) {
        const auto plain = Check(properties);
        ASSERT_TRUE(plain);
        EXPECT_FALSE(plain->Properties->contains("ZonePos"));
        EXPECT_EQ(room->TakeArrivalPosition("Kim"), std::nullopt);
    }
    // Only the malformed text is worth a warning; the check without a position logs none.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Warn), std::vector<std::string>{"Ignored a malformed zone position: 1,2"});
}

TEST_F(WorldDemoZoneRoomTest, OneTeleportPerUserAtATimeAndItsAnswerDecides) {
    Register();
    const auto kim = Kim();
    room->TeleportPlayerToAnotherZone(kim, "Secondary", {1, 2.5f, -3});
    // Asked again before the first request is answered, so it must be dropped; one request reaches
    // the master.
    room->TeleportPlayerToAnotherZone(kim, "Secondary", {1, 2.5f, -3});
    socket->Pump();
    ASSERT_EQ(teleports.size(), 1u);
    const auto request = teleports[0]->Deserialize(*std::make_unique<TeleportRequestPacket>());
    EXPECT_EQ(request.Username, "Kim");
    EXPECT_EQ(request.ZoneName, "Secondary");
    // The vector travels as three comma-separated numbers without padding, so {1, 2.5, -3} becomes
    // "1,2.5,-3".
    EXPECT_EQ(request.Position, "1,2.5,-3");
    EXPECT_TRUE(room->IsTeleportPending("Kim"));

    // A refusal ends the pending state and leaves the player connected, which allows the new
    // attempt below.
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

// A portal on the zone's server: a trigger box at (6, 1, 0) towards Secondary.
class ZonePortalTest : public WorldDemoZoneRoomTest {
protected:
    ZonePortal& Portal(const std::string& title = "Teleport", bool label = false) {
        auto& object = engine::GameObject::Create("Portal");
        object.SetPosition({6, 1, 0});
        // Inactive until all fields are set, so the portal does not wake with a half-filled
        // configuration.
        object.SetActive(false);
        auto& box = object.AddComponent<engine::BoxCollider3D>();
        box.isTrigger = true;
        // Around (6, 1, 0) this box spans x from 5 to 7, y from 0 to 2 and z from -1 to 1.
        box.size = {2, 2, 2};
        auto& portal = object.AddComponent<ZonePortal>();
        portal.Title = title;
        portal.ZoneId = "Secondary";
        portal.NewPosition = {1, 2.5f, -3};
        portal.PortalNameTemplate = "MiniNameLabel";
        portal.UseLabel(label);
        object.SetActive(true);
        return portal;
    }
    // A coin-game player object named `name`, standing at `at`.
    engine::CharacterMover3D& Walker(const std::string& name, engine::Vector3 at) {
        auto& object = engine::GameObject::Create(name);
        object.SetPosition(at);
        auto& mover = object.AddComponent<engine::CharacterMover3D>();
        // The controller carries the same name as the object; for Kim it equals the key in
        // PlayersByUsername, while Lee has no entry there.
        object.AddComponent<MiniPlayerController>().Name = name;
        return mover;
    }
    // The simulation has to run first: it lets the portal notice who is inside, and the pump then
    // delivers the request this causes.
    void Step() {
        engine::Physics3D::Simulate();
        socket->Pump();
    }
};

TEST_F(ZonePortalTest, APlayerOfTheRoomWhoWalksInIsSentToTheTargetZoneOnce) {
    Register();
    room->PlayersByUsername["Kim"] = Kim();
    Portal();
    auto& kim = Walker("Kim", {0, 1, 0});
    auto& stranger = Walker("Lee", {0, 1, 4});  // no player of the room
    // Both walkers still stand outside the box, so this first step must send nothing.
    Step();
    EXPECT_TRUE(teleports.empty());
    kim.Teleport({6, 1, 0});
    // Half a unit off the centre is still inside the box, so Lee is ignored for not being a player
    // of the room and not for missing the portal.
    stranger.Teleport({6, 1, 0.5f});
    Step();
    ASSERT_EQ(teleports.size(), 1u);
    const auto request = teleports[0]->Deserialize(*std::make_unique<TeleportRequestPacket>());
    EXPECT_EQ(request.Username, "Kim");
    EXPECT_EQ(request.ZoneName, "Secondary");
    EXPECT_EQ(request.Position, "1,2.5,-3");
    // Out and in again while the request is under way: nothing more is sent.
    kim.Teleport({0, 1, 0});
    // This step with Kim outside lets the physics register the exit, so the next one is a real
    // second entry.
    Step();
    kim.Teleport({6, 1, 0});
    Step();
    EXPECT_EQ(teleports.size(), 1u);
    // Something that is no player object does nothing either.
    auto& rock = engine::GameObject::Create("Rock");
    rock.SetPosition({0, 1, -4});
    // The rock can move and enters the box like a walker, but it has no MiniPlayerController.
    auto& mover = rock.AddComponent<engine::CharacterMover3D>();
    mover.Teleport({6, 1, -0.5f});
    Step();
    EXPECT_EQ(teleports.size(), 1u);
}

TEST_F(ZonePortalTest, TheLabelShowsTheTitleOrPortalThirtyUnitsAboveIt) {
    engine::RegisterClientComponents();
    const std::string savedRoot = engine::Resources::ContentRoot();
    // The label is built from a named template, so the test needs the project's real content
    // folder; the previous root is restored at the end.
    engine::Resources::SetContentRoot(std::string(ZARVO_SOURCE_DIR) + "/content");
    engine::Screen::SetSize(1280, 720);
    auto& eye = engine::GameObject::Create("Main Camera");
    // The tag marks this camera as the main one; the expected label position below is computed
    // from this same camera.
    eye.SetTag("MainCamera");
    eye.SetPosition({0, 3, -8});
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.orthographic = false;
    auto& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>().Stretch();
    // An empty title falls back to "Portal", while any other is shown as it is.
    for (const auto& [title, shown] : {std::pair<std::string, std::string>{"", "Portal"}, {"To the east", "To the east"}}) {
        SCOPED_TRACE(shown);
        auto& portal = Portal(title, true);
        engine::Application::RunFrames(2, 0.02);
        ASSERT_NE(portal.NameObject, nullptr);
        EXPECT_EQ(portal.NameObject->GetComponentInChildren<engine::Label>()->text, shown);
        const engine::Vector2 screen = camera.WorldToScreenPoint(portal.Owner().Position());
        const auto* rect = portal.NameObject->GetComponent<engine::RectTransform>();
        const float scale = canvas.GetComponent<engine::Canvas>()->ScaleFactor();
        EXPECT_NEAR(rect->anchoredPosition.x * scale, screen.x, 0.01f);
        // The screen position is first divided by the canvas scale and then reduced by 30, so the
        // offset is in canvas units. At scale 2, a screen y of 300 would give 150 - 30 = 120.
        EXPECT_NEAR(rect->anchoredPosition.y, screen.y / scale - 30, 0.01f);
        engine::Destroy(portal.Owner());
        // One more frame lets the destruction take effect before the next portal is made and the
        // canvas is counted.
        engine::Application::RunFrames(1, 0.02);
    }
    EXPECT_EQ(canvas.ChildCount(), 0u);  // each label went with its portal
    // Without a window (-kelDestroyUi) there is no label.
    auto& headless = Portal();
    engine::Application::RunFrames(2, 0.02);
    EXPECT_EQ(headless.NameObject, nullptr);
    engine::Resources::SetContentRoot(savedRoot);
}

}  // namespace
}  // namespace zarvo::worlddemo
