#include "engine/base/LogThrottle.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/base/MainLoopWake.hpp"

namespace engine {
namespace {

TEST(LogThrottleTest, WritesTheFirstFewPerIntervalThenOneLineWithTheCountHeldBack) {
    // Burst 2, interval 10 s: each row is a line due at `now`, whether it is written and
    // the count it carries.
    struct Row {
        double now;
        bool written;
        std::uint64_t heldBack;
    };
    const std::vector<Row> rows = {
        {0.0, true, 0},  {0.1, true, 0},  {0.2, false, 0},  {5.0, false, 0},  {9.9, false, 0},
        {10.0, true, 3}, {10.5, true, 0}, {11.0, false, 0}, {100.0, true, 1},
    };
    LogThrottle throttle(2, 10.0);
    for (const auto& row : rows) {
        std::uint64_t heldBack = 99;
        EXPECT_EQ(throttle.Allow(row.now, heldBack), row.written) << "at " << row.now;
        if (row.written) {
            EXPECT_EQ(heldBack, row.heldBack) << "at " << row.now;
        }
    }
    EXPECT_EQ(throttle.HeldBack(), 0u);
}

TEST(MainLoopWakeTest, ASignalEndsTheWaitAtOnceAndIsConsumedByIt) {
    using namespace std::chrono_literals;
    MainLoopWake::Clear();
    // Given before the wait: the wait returns at once, even with a deadline far away.
    MainLoopWake::Signal();
    EXPECT_TRUE(MainLoopWake::WaitUntil(std::chrono::steady_clock::now() + 60s));
    // Consumed: a wait with a deadline already past reports no signal.
    EXPECT_FALSE(MainLoopWake::WaitUntil(std::chrono::steady_clock::now()));
    // Given by another thread while the loop sleeps.
    std::thread other([] { MainLoopWake::Signal(); });
    EXPECT_TRUE(MainLoopWake::WaitUntil(std::chrono::steady_clock::now() + 60s));
    other.join();
}

TEST(MainLoopWakeTest, TheSpinBeforeASleepRunsWhileSpinsCatchTheirSignal) {
    using namespace std::chrono_literals;
    // Each step: what the last busy wait did, and whether the next one spins.
    struct Step {
        const char* what;
        std::function<void(MainLoopWake::Spin&)> happened;
        bool spinsNext;
    };
    const std::vector<Step> steps = {
        {"a spin that caught its signal", [](auto& s) { s.Spun(true); }, true},
        {"a spin in vain", [](auto& s) { s.Spun(false); }, false},
        {"a sleep signalled late", [](auto& s) { s.WokenAfter(MainLoopWake::kSpin + 1us); }, false},
        {"a sleep signalled within a spin", [](auto& s) { s.WokenAfter(MainLoopWake::kSpin); }, true},
        {"caught again", [](auto& s) { s.Spun(true); }, true},
        {"a late sleep while spins pay", [](auto& s) { s.WokenAfter(10ms); }, true},
    };
    MainLoopWake::Spin spin;
    EXPECT_TRUE(spin.Wanted()) << "spins at first";
    for (const auto& step : steps) {
        step.happened(spin);
        EXPECT_EQ(spin.Wanted(), step.spinsNext) << "after " << step.what;
    }
}

}  // namespace
}  // namespace engine
