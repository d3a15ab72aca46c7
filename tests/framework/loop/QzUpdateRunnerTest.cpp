/*
 * Checks the runner that calls Update on registered objects once per frame. Add and Remove are
 * only requests, which take effect between frames, additions before a frame's steps and removals
 * after them. Forget acts at once and is meant for objects about to be destroyed, because the
 * runner holds plain pointers. The last test runs in a child process, since it concerns the order
 * in which statics are destroyed.
 */
#include "framework/loop/QzUpdateRunner.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

// Notes its name on each step and then runs an optional action, so a test can change the runner
// from within a frame. The log is held by reference and shared by the probes, which shows their
// order.
struct Probe : IUpdatable {
    Probe(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void Update() override {
        log.push_back(name);
        if (onUpdate) onUpdate();
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onUpdate;
};

class QzUpdateRunnerTest : public ::testing::Test {
protected:
    // Must stay ahead of the probes, which bind a reference to it.
    std::vector<std::string> log;
    Probe a{"a", log};
    Probe b{"b", log};
    QzUpdateRunner runner;
};

TEST_F(QzUpdateRunnerTest, AddedThenRemovedWithinAFrameRunsOnceThenIsDropped) {
    runner.Add(&a);
    runner.Remove(&a);
    // The addition is applied, `a` runs, and then the removal is applied, so the second Update
    // finds nothing to call.
    runner.Update();
    runner.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(QzUpdateRunnerTest, AddingTwiceRegistersOnce) {
    runner.Add(&a);
    runner.Add(&a);
    runner.Update();
    runner.Add(&a);  // already registered
    runner.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(runner.Count(), 1u);
}

TEST_F(QzUpdateRunnerTest, RemovedThenAddedAgainWithinAFrameStaysRegisteredOnce) {
    runner.Add(&a);
    runner.Update();
    runner.Remove(&a);  // e.g. a socket that stops and reconnects in the same frame
    // Adding again cancels the pending removal; the three frames give three calls, neither fewer
    // nor doubled.
    runner.Add(&a);
    runner.Update();
    runner.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "a"}));
    EXPECT_EQ(runner.Count(), 1u);
}

TEST_F(QzUpdateRunnerTest, ChangesMadeDuringAFrameTakeEffectBetweenFrames) {
    runner.Add(&a);
    // Both requests come in the middle of the first frame: `a` finishes that frame alone, and the
    // second frame calls only `b`.
    a.onUpdate = [&] {
        runner.Remove(&a);
        runner.Add(&b);
    };
    runner.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    runner.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(QzUpdateRunnerTest, ForgottenObjectIsNeverCalledAgainEvenMidFrame) {
    runner.Add(&a);
    runner.Add(&b);
    // With Remove, `b` would still be called in this frame, through a pointer to an object that is
    // gone; Forget has to take hold even while the runner walks its list.
    a.onUpdate = [&] { runner.Forget(&b); };  // b is destroyed by a's step
    runner.Update();
    runner.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(runner.Count(), 1u);
}

TEST_F(QzUpdateRunnerTest, ThrowingStepIsLoggedAndTheOthersStillRun) {
    test::LogCapture logs;
    runner.Add(&a);
    runner.Add(&b);
    a.onUpdate = [] { throw std::runtime_error("socket failed"); };
    EXPECT_NO_THROW(runner.Update());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);
}

// A socket held by a static forgets itself in its destructor, at exit; the shared runner
// must still be there then, whichever static was made first.
struct ForgetsAtExit : IUpdatable {
    void Update() override {}
    ~ForgetsAtExit() override { QzUpdateRunner::Instance().Forget(this); }
};

TEST(QzUpdateRunnerExitTest, AnObjectDestroyedAtExitAfterTheRunnerMayStillForgetItself) {
    // The exit being tested ends a whole process, so a child goes through it and the test program
    // reads its status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static std::unique_ptr<ForgetsAtExit> held;  // made before the runner's first use
        held = std::make_unique<ForgetsAtExit>();
        QzUpdateRunner::Instance().Add(held.get());
        QzUpdateRunner::Instance().Remove(held.get());
        // std::exit runs the destructors of statics, which _exit would skip, and those destructors
        // are the point of the test.
        std::exit(0);  // statics end in reverse order: the runner's first, then `held`
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal, as after touching a destroyed runner, fails WIFEXITED, whatever
    // its exit status would have been.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace zarvo
