// The room sample's network manager with the player's profile: the coins start from the
// demo profile filled from the master (32069), a coin touched on the server goes back to
// the master as a 32070 batch, and a profile that cannot be filled ends the connection
// without a player. The master is the far end of an in-memory socket.
#include "samples/coingame/NetworkManagerSample.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/physics3d/Collider3D.hpp"
#include "engine/time/Time.hpp"
#include "framework/client/KelProfilesServer.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/master/profiles/DemoPlayerProfiles.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/rooms/GameServerLayer.hpp"
#include "samples/coingame/MiniCoin.hpp"
#include "samples/coingame/MiniPlayerController.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Plays the client's side of the room connection. Disconnect just lowers the public flag, so a
// test can read afterwards whether the manager hung up.
class FakeGameConnection final : public IGameConnection {
public:
    std::int32_t Id() const override { return 3; }
    bool IsOpen() const override { return open; }
    void Disconnect() override { open = false; }
    bool open = true;
};

// The characters alone, with no length and no terminator, so an expected message has to spell out
// its length bytes by hand.
Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class NetworkManagerSampleTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The timer is one instance shared by the whole process. It is reset here and again in
        // TearDown so that a callback left by one test cannot run in the next.
        STimer::ResetForTests();
        socket->Open();
        // The far end records each message and answers the profile request alone. The reply
        // carries the values of a fresh demo profile, so its empty user name does not matter to
        // the caller.
        socket->Remote()->MessageReceived().Subscribe([this](std::shared_ptr<IIncommingMessage> message) {
            received.push_back({message->OpCode(), message->AsBytes()});
            if (message->OpCode() == KelOpCodes::ServerProfileRequest)
                message->Respond(DemoPlayerProfiles::CreateProfileInServer("")->ToBytes(), ResponseStatus::Success);
        });
    }
    void TearDown() override {
        STimer::ResetForTests();
        EngineTest::TearDown();
    }
    // The first pump delivers what is already queued, the timer then runs callbacks that may send,
    // and the second pump delivers what they sent. Without the second, a timed message would stay
    // queued until the next call.
    void Pump(double seconds = 0) {
        socket->Pump();
        STimer::Instance().Update(seconds);
        socket->Pump();
    }
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    std::vector<std::pair<std::int16_t, Bytes>> received;
    test::LogCapture logs;
};

TEST_F(NetworkManagerSampleTest, CoinsStartFromTheProfileAndATouchedCoinGoesBackToTheMaster) {
    KelProfilesServer profiles(socket);
    auto profile = DemoPlayerProfiles::CreateProfileInServer("bob");
    bool filled = false;
    // The callback writes to a local by reference, so the reply has to arrive in the Pump below,
    // while that local is still alive.
    profiles.FillProfileValues(profile, [&](bool ok, const std::optional<std::string>&) { filled = ok; });
    Pump();
    ASSERT_TRUE(filled);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), (std::pair<std::int16_t, Bytes>{KelOpCodes::ServerProfileRequest, Text("bob")}));

    engine::GameObject::Create("Ground").AddComponent<engine::PlaneCollider3D>();
    auto& coin = engine::GameObject::Create("Coin");
    coin.SetPosition({3, 1, 0});
    coin.AddComponent<engine::SphereCollider3D>().isTrigger = true;
    coin.AddComponent<MiniCoin>();
    auto& o = engine::GameObject::Create("Player");
    o.SetPosition({0, 1.01f, 0});
    auto& mover = o.AddComponent<engine::CharacterMover3D>();
    auto& player = o.AddComponent<MiniPlayerController>();
    // Binding copies the profile's coins to the player at once: 10 before anything is touched.
    NetworkManagerSample::BindCoins(player, profile);
    EXPECT_EQ(player.Coins, 10);
    // Puts the player at the coin's x and z and within 0.01 of its height, so that one frame as
    // long as a fixed step is enough for the touch: 10 + 1 = 11.
    mover.Teleport({3, 1.01f, 0});
    Frames(1, engine::Time::FixedDeltaTime());
    ASSERT_EQ(player.Coins, 11);
    // Profile changes wait for a timer, so time has to pass before they are sent. After it there
    // are two messages in all, the fill request and one update.
    Pump(0.2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received.back().first, KelOpCodes::UpdateServerProfile);
    // One profile: its user name, the length of its updates, then one property: key 777,
    // length 4, the coins.
    EXPECT_EQ(received.back().second,
              Join({{0x00, 0x00, 0x00, 0x01, 0x00, 0x03}, Text("bob"), {0x00, 0x00, 0x00, 0x0E},
                    {0x00, 0x00, 0x00, 0x01, 0x03, 0x09, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x0B}}));
}

TEST_F(NetworkManagerSampleTest, AProfileThatCannotBeFilledEndsTheConnectionWithoutAPlayer) {
    auto& o = engine::GameObject::Create("NetworkManager");
    o.SetActive(false);
    auto& manager = o.AddComponent<NetworkManagerSample>();
    // The object is activated only after the component is attached, and the missing room has been
    // logged exactly once by then.
    o.SetActive(true);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              (std::vector<std::string>{"Game Room property is not set on NetworkManager"}));
    auto connection = std::make_shared<FakeGameConnection>();
    // The fill result is handed over directly, with no master involved. The reason given here must
    // come back at the end of the logged error.
    EXPECT_EQ(manager.OnProfileFilled(false, "no such user", connection, DemoPlayerProfiles::CreateProfileInServer("kim")),
              nullptr);
    EXPECT_FALSE(connection->open);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).back(), "Failed to retrieve profile values: no such user");
    Frames(2, 0.02);
    EXPECT_EQ(manager.Server(), nullptr);  // without its room it started nothing
}

}  // namespace
}  // namespace zarvo
