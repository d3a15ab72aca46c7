#pragma once
// Helpers for the socket tests over real loopback connections: a loop that drives the
// update runner and the timer until a condition holds (waiting on I/O, never sleeping a
// fixed time), a manual real-time clock for the send hold, and ports that refuse or
// never answer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/LogConsole.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/sockets/SendHold.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/support/LoopbackPorts.hpp"

namespace zarvo::test {

// One frame of the main loop as far as the sockets are concerned.
inline void Frame(double deltaSeconds = 0.0) {
    QzUpdateRunner::Instance().Update();
    STimer::Instance().Update(deltaSeconds);
}

// Runs frames until `done` holds or the limit passes; true when it held.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Frame();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
}

// Runs `count` frames, yielding between them: used to show that something does not
// happen while the other side has had the chance to act.
inline void PumpFrames(int count) {
    for (int i = 0; i < count; ++i) {
        Frame();
        std::this_thread::yield();
    }
}

// The send hold's clock, moved by the test.
struct ManualClock {
    std::shared_ptr<double> now = std::make_shared<double>(100.0);
    SendHold::Clock Fn() const {
        return [now = now] { return *now; };
    }
    void Advance(double seconds) const { *now += seconds; }
};

// A loopback port that nothing listens on (it was free a moment ago).
inline std::uint16_t ClosedPort() { return testsupport::FreeLoopbackPort(); }
using testsupport::SilentListener;

inline constexpr const char* kHost = "127.0.0.1";

// A client socket that sends at once after opening (no hold), for tests that do not
// check the hold itself.
inline ClientSocketWsSettings QuickClient() {
    ClientSocketWsSettings settings;
    settings.sendHoldSeconds = 0;
    return settings;
}

// Quiet logs, a fresh timer; every socket a test makes is gone when it ends.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::LogConsole::SetSink([](engine::LogSeverity, std::string_view) {});
        STimer::ResetForTests();
        runnersBefore = QzUpdateRunner::Instance().Count();
    }
    void TearDown() override {
        STimer::ResetForTests();
        engine::LogConsole::SetSink({});
    }

    LogCapture logs;
    std::size_t runnersBefore = 0;
};

}  // namespace zarvo::test
