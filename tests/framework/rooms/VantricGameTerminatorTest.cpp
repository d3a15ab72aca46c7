// The terminator of a spawned game server on a manual clock: each of its checks ends the
// process (an orderly quit) at its moment, and a process that was not spawned keeps none.
#include "framework/rooms/VantricGameTerminator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

class VantricGameTerminatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        socket->Open();
        auto& object = engine::GameObject::Create("Room");
        room = &object.AddComponent<VantricGameRoom>();
        terminator = &object.AddComponent<VantricGameTerminator>();
        terminator->Spawned = true;
        terminator->Room = room;
        terminator->Connection = socket;
    }
    void TearDown() override { engine::Application::Reset(); }

    // Seconds until the process asked to quit (frames of 0.5 s), or -1 within the limit.
    double EndsAfter(double limit) {
        for (double t = 0; t < limit; t += 0.5) {
            engine::Application::RunFrames(1, 0.5);
            if (engine::Application::QuitRequested()) return t + 0.5;
        }
        return -1;
    }

    test::LogCapture logs;
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    VantricGameRoom* room = nullptr;
    VantricGameTerminator* terminator = nullptr;
};

TEST_F(VantricGameTerminatorTest, AnUnregisteredRoomEndsAtFifteenSeconds) {
    const double at = EndsAfter(30);
    EXPECT_GE(at, 15.0);
    EXPECT_LE(at, 16.5);
}

TEST_F(VantricGameTerminatorTest, NoFirstPlayerEndsAtTwentyFiveSeconds) {
    room->IsRoomRegistered = true;
    const double at = EndsAfter(40);
    EXPECT_GE(at, 25.0);
    EXPECT_LE(at, 26.5);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              std::vector<std::string>{"Terminated game server because first player didn't show up"});
}

TEST_F(VantricGameTerminatorTest, ALostMasterEndsWithinASecondOfTheChecks) {
    room->IsRoomRegistered = true;
    engine::Application::RunFrames(16, 0.5);  // 8 s
    EXPECT_FALSE(engine::Application::QuitRequested());
    socket->Disconnect();
    const double at = EndsAfter(5);
    EXPECT_GT(at, 0.0);
    EXPECT_LE(at, 1.5);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              std::vector<std::string>{"Terminating game server, no connection"});
}

TEST_F(VantricGameTerminatorTest, AProcessThatWasNotSpawnedKeepsNoTerminator) {
    terminator->Spawned = false;
    EXPECT_EQ(EndsAfter(30), -1);
}

}  // namespace
}  // namespace zarvo
