// The terminator of a spawned game server on a manual clock: each of its checks ends the
// process (an orderly quit) at its moment with its line, a room destroyed first counts as
// gone, its player handlers go with it, and a process that was not spawned keeps none.
#include "framework/rooms/VantricGameTerminator.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

constexpr double kStep = 0.5;

class VantricGameTerminatorTest : public ::testing::Test {
public:  // the cases' scripts act on the fixture
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        socket->Open();
        roomObject = &engine::GameObject::Create("Room");
        room = &roomObject->AddComponent<VantricGameRoom>();
        terminator = &engine::GameObject::Create("Terminator").AddComponent<VantricGameTerminator>();
        terminator->Spawned = true;
        terminator->Room = room->Handle();
        terminator->Connection = socket;
    }
    void TearDown() override { engine::Application::Reset(); }

    // Runs frames of kStep seconds; `at` runs before each frame with the time so far.
    // Seconds until the process asked to quit, or -1 within the limit.
    double EndsAfter(double limit, const std::function<void(double)>& at = {}) {
        for (double t = 0; t < limit; t += kStep) {
            if (at) at(t);
            engine::Application::RunFrames(1, kStep);
            if (engine::Application::QuitRequested()) return t + kStep;
        }
        return -1;
    }
    void Join(const std::string& name) {
        PeerAccountInfoPacket account;
        account.Username = name;
        auto player = std::make_shared<VantricKelPlayer>(nullptr, account);
        room->PlayersByUsername[name] = player;
        room->PlayerJoined.Invoke(player);
    }
    void Leave(const std::string& name) {
        auto player = room->PlayersByUsername.at(name);
        room->PlayersByUsername.erase(name);
        room->PlayerLeft.Invoke(player);
    }
    std::vector<std::string> Errors() const { return logs.Messages("Logs", LogLevel::Error); }

    test::LogCapture logs;
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    engine::GameObject* roomObject = nullptr;
    VantricGameRoom* room = nullptr;
    VantricGameTerminator* terminator = nullptr;
};

TEST_F(VantricGameTerminatorTest, EachCheckEndsTheServerAtItsMomentWithItsLine) {
    const std::string empty = "Terminating game server because it's empty at the time of an interval check.";
    struct Case {
        const char* what;
        bool registered;
        std::function<void(VantricGameTerminatorTest&, double)> script;
        double endsAt;  // -1: still running at 130 s
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"never registered", false, {}, 15, {}},
        {"the room destroyed before the check", true,
         [](auto& test, double t) {
             if (t == 10) engine::Destroy(*test.roomObject);
         },
         15, {}},
        {"nobody came", true, {}, 25, {"Terminated game server because first player didn't show up"}},
        {"a player stays", true,
         [](auto& test, double t) {
             if (t == 20) test.Join("kim");
         },
         -1, {}},
        {"a player who joined is gone at the check", true,
         [](auto& test, double t) {
             if (t == 20) {
                 test.Join("kim");
                 test.room->PlayersByUsername.clear();  // gone without a leave
             }
         },
         60, {empty}},
        {"empty at the second check", true,
         [](auto& test, double t) {
             if (t == 20) test.Join("kim");
             if (t == 90) test.room->PlayersByUsername.clear();
         },
         120, {empty}},
        {"the last player leaves", true,
         [](auto& test, double t) {
             if (t == 20) test.Join("kim"), test.Join("lee");
             if (t == 30) test.Leave("kim");
             if (t == 40) test.Leave("lee");
         },
         40, {}},
        {"the master lost", true,
         [](auto& test, double t) {
             if (t == 8) test.socket->Disconnect();
         },
         8.5, {"Terminating game server, no connection"}},  // the next check after the loss
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        room->IsRoomRegistered = c.registered;
        const std::size_t before = Errors().size();
        const double at = EndsAfter(130, [&](double t) {
            if (c.script) c.script(*this, t);
        });
        if (c.endsAt < 0) {
            EXPECT_EQ(at, -1);
        } else {
            EXPECT_GE(at, c.endsAt);
            EXPECT_LE(at, c.endsAt + kStep);
        }
        const auto errors = Errors();
        EXPECT_EQ(std::vector<std::string>(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end()),
                  c.lines);
    }
}

TEST_F(VantricGameTerminatorTest, ItsPlayerHandlersGoWithIt) {
    room->IsRoomRegistered = true;
    terminator->RoomRegistrationTimeoutSecs = 0;
    engine::Application::RunFrames(1, kStep);
    Join("kim");
    engine::Destroy(*terminator);
    engine::Application::RunFrames(1, kStep);
    Leave("kim");  // the last player: nobody listens any more
    EXPECT_EQ(EndsAfter(30), -1);

    // A room destroyed before its terminator leaves nothing to remove.
    auto& other = engine::GameObject::Create("Terminator").AddComponent<VantricGameTerminator>();
    other.Spawned = true;
    other.Room = room->Handle();
    other.Connection = socket;
    engine::Application::RunFrames(1, kStep);
    engine::Destroy(*roomObject);
    engine::Application::RunFrames(1, kStep);
    EXPECT_TRUE(other.Room.expired());
    engine::Destroy(other);
    engine::Application::RunFrames(1, kStep);
}

TEST_F(VantricGameTerminatorTest, AProcessThatWasNotSpawnedKeepsNoTerminator) {
    terminator->Spawned = false;
    EXPECT_EQ(EndsAfter(30), -1);
}

}  // namespace
}  // namespace zarvo
