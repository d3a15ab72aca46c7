/*
 * Checks STimer, which turns the frame times given to Update into one-second ticks and runs queued
 * work on the thread that calls Update. Time moves only through these calls, so the tests need no
 * real waiting. On top of the frame step come actions queued from any thread, delayed calls, and
 * waits that test a condition each frame and report true or false. Work queued during a frame is
 * left for the next one, and an exception from a callback is logged without stopping the timer.
 */
#include "framework/loop/STimer.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

// The timer is one shared instance, so it is reset on both sides of a test, or ticks and queued
// callbacks would leak into the next. `timer` is bound before SetUp, so a reset has to keep the
// same object.
class STimerTest : public ::testing::Test {
protected:
    void SetUp() override { STimer::ResetForTests(); }
    void TearDown() override { STimer::ResetForTests(); }
    STimer& timer = STimer::Instance();
    test::LogCapture logs;
};

TEST_F(STimerTest, FirstTickComesAfterOneSecondCarryingOne) {
    std::vector<std::int64_t> ticks;
    timer.OnTick.Subscribe([&](std::int64_t tick) { ticks.push_back(tick); });
    // Half a second is not enough for a tick; the second half completes it, and the count starts
    // at 1, not 0.
    timer.Update(0.5);
    EXPECT_TRUE(ticks.empty());
    EXPECT_EQ(STimer::CurrentTick(), 0);
    timer.Update(0.5);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(STimer::CurrentTick(), 1);
}

TEST_F(STimerTest, FractionalFramesAddUpExactlyAndLongFramesRaiseEveryTick) {
    std::vector<std::pair<int, std::int64_t>> ticks;  // (frame, tick)
    int frame = 0;
    timer.OnTick.Subscribe([&](std::int64_t tick) { ticks.push_back({frame, tick}); });
    // Ten additions of 0.1 as plain doubles end just below 1, so a bare sum would put this tick
    // off to frame 11.
    for (frame = 1; frame <= 10; ++frame) timer.Update(0.1);  // exactly one second
    EXPECT_EQ(ticks, (std::vector<std::pair<int, std::int64_t>>{{10, 1}}));

    ticks.clear();
    // Counted from a full second: four frames give 1.2 s and tick 2, leaving 0.2; three more give
    // 1.1 s and tick 3, leaving 0.1.
    for (frame = 1; frame <= 7; ++frame) timer.Update(0.3);  // 2.1 s: the remainder carries
    EXPECT_EQ(ticks, (std::vector<std::pair<int, std::int64_t>>{{4, 2}, {7, 3}}));

    ticks.clear();
    frame = 1;
    // The 0.1 s left over and 2.5 s make 2.6 s, so ticks 4 and 5 both come in this one frame.
    timer.Update(2.5);   // a stalled frame
    timer.Update(-1.0);  // ignored
    EXPECT_EQ(ticks, (std::vector<std::pair<int, std::int64_t>>{{1, 4}, {1, 5}}));
    EXPECT_EQ(STimer::CurrentTick(), 5);
}

TEST_F(STimerTest, ThrowingTickHandlerIsLoggedAndTheTickerGoesOn) {
    int later = 0;
    timer.OnTick.Subscribe([](std::int64_t tick) {
        // Fails on the first tick only, so that the second Update can show both handlers working
        // again.
        if (tick == 1) throw std::runtime_error("tick failed");
    });
    timer.OnTick.Subscribe([&](std::int64_t) { ++later; });
    timer.Update(1.0);
    EXPECT_EQ(later, 0);  // the handlers after the failing one miss that tick
    ASSERT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);
    EXPECT_NE(logs.Messages("Logs", LogLevel::Error)[0].find("tick failed"), std::string::npos);
    timer.Update(1.0);
    EXPECT_EQ(later, 1);
    // The tick whose handler failed was counted all the same.
    EXPECT_EQ(STimer::CurrentTick(), 2);
}

TEST_F(STimerTest, ActionsFromAnotherThreadRunNextFrameInOrderOnce) {
    std::vector<std::string> ran;
    std::thread worker([&] {
        // The static and the member form fill the same queue, so their order is kept across the
        // two.
        STimer::ExecuteOnMainThread([&] { ran.push_back("first"); });
        timer.OnMainThread([&] { ran.push_back("second"); });
    });
    // Joining first makes it certain that both actions are queued, and that `ran` is still empty
    // because the worker thread did not run them itself.
    worker.join();
    EXPECT_TRUE(ran.empty());
    timer.Update(0.016);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    timer.Update(0.016);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(STimerTest, ActionQueuedByAnActionRunsNextFrame) {
    std::vector<int> ran;
    timer.OnMainThread([&] {
        ran.push_back(1);
        // Were this run in the same frame, an action that queues itself again would keep Update
        // from ever returning.
        timer.OnMainThread([&] { ran.push_back(2); });
    });
    timer.Update(0.016);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    timer.Update(0.016);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(STimerTest, ThrowingActionIsLoggedAndLosesOrRepeatsNothing) {
    std::vector<int> ran;
    timer.OnMainThread([&] { ran.push_back(1); });
    timer.OnMainThread([] { throw std::runtime_error("action failed"); });
    timer.OnMainThread([&] { ran.push_back(3); });
    EXPECT_NO_THROW(timer.Update(0.016));
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);
    // A second frame shows that the failing action has left the queue: it is neither run nor
    // logged again, and its neighbours are not repeated.
    timer.Update(0.016);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);
}

TEST_F(STimerTest, AfterSecondsFiresOnceWhenItsGameTimeHasPassed) {
    std::vector<std::string> fired;
    // Puts the timer off a whole second, so the delay below is seen to count from the call and not
    // from the last tick.
    timer.Update(0.25);
    STimer::AfterSeconds(1.0, [&] { fired.push_back("one second"); });
    STimer::AfterSeconds(0.0, [&] { fired.push_back("next frame"); });
    timer.Update(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"next frame"}));
    // Only 0.75 s have passed since the call; the next 0.25 s complete the second.
    timer.Update(0.25);
    EXPECT_EQ(fired.size(), 1u);
    timer.Update(0.25);
    EXPECT_EQ(fired, (std::vector<std::string>{"next frame", "one second"}));
    timer.Update(5.0);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(STimerTest, AfterSecondsQueuedDuringAFrameWaitsForTheNextOne) {
    int fired = 0;
    // The delay is zero, but it is asked for inside the first frame, so it is not due before the
    // second.
    timer.OnMainThread([&] { STimer::AfterSeconds(0.0, [&] { ++fired; }); });
    timer.Update(0.1);
    EXPECT_EQ(fired, 0);
    timer.Update(0.1);
    EXPECT_EQ(fired, 1);
}

TEST_F(STimerTest, WaitUntilAlreadyTrueCallsDoneInTheCall) {
    std::vector<bool> done;
    // The condition is tested inside the call, so `done` can run before WaitUntil returns; callers
    // must have their state ready by then.
    STimer::WaitUntil([] { return true; }, [&](bool ok) { done.push_back(ok); }, 5.0);
    EXPECT_EQ(done, (std::vector<bool>{true}));
}

TEST_F(STimerTest, WaitUntilCallsDoneTrueInTheFrameTheConditionHolds) {
    bool ready = false;
    std::vector<bool> done;
    STimer::WaitUntil([&] { return ready; }, [&](bool ok) { done.push_back(ok); }, 5.0);
    timer.Update(0.1);
    timer.Update(0.1);
    EXPECT_TRUE(done.empty());
    ready = true;
    timer.Update(0.1);
    EXPECT_EQ(done, (std::vector<bool>{true}));
    // Another frame with the condition still true shows that the wait has ended and `done` is not
    // called twice.
    timer.Update(0.1);
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(STimerTest, WaitWhileTimesOutAfterItsTimeOut) {
    // This half second lies before the call and must not count, or the wait would end one frame
    // early.
    timer.Update(0.5);  // the wait starts in a frame of 0.5 s
    std::vector<bool> done;
    STimer::WaitWhile([] { return true; }, [&](bool ok) { done.push_back(ok); }, 2.0);
    timer.Update(0.5);
    timer.Update(0.5);
    timer.Update(0.5);
    EXPECT_TRUE(done.empty());  // 1.5 s after the call
    timer.Update(0.5);
    EXPECT_EQ(done, (std::vector<bool>{false}));  // 2 s after the call
}

TEST_F(STimerTest, WaitWithoutTimeOutFailsAtOnceWithoutTestingTheCondition) {
    int tested = 0;
    std::vector<bool> done;
    // A time-out of zero or less means no waiting at all. The condition would be true at its first
    // test, so the false answer also shows that it was not asked.
    STimer::WaitUntil([&] { return ++tested > 0; }, [&](bool ok) { done.push_back(ok); }, 0.0);
    STimer::WaitWhile([&] { return ++tested > 0; }, [&](bool ok) { done.push_back(ok); }, -1.0);
    EXPECT_EQ(tested, 0);
    EXPECT_EQ(done, (std::vector<bool>{false, false}));
}

TEST_F(STimerTest, WaitWhoseConditionThrowsEndsAsNotMetAndIsLogged) {
    int calls = 0;
    std::vector<bool> done;
    STimer::WaitUntil(
        [&] {
            // The first test comes inside WaitUntil and answers false, which starts the wait; the
            // second comes in Update and throws.
            if (++calls > 1) throw std::runtime_error("condition failed");
            return false;
        },
        [&](bool ok) { done.push_back(ok); }, 5.0);
    EXPECT_NO_THROW(timer.Update(0.1));
    EXPECT_EQ(done, (std::vector<bool>{false}));
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);
    timer.Update(0.1);
    // Two tests and no third: the failed wait is dropped and does not try again in the next frame.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace zarvo
