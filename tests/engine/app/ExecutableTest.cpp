// The real executable: it starts headless, logs, and ends cleanly with exit code 0 on
// SIGINT or SIGTERM; a scene that cannot load ends it with an error code and the reason.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.hpp"
#include "tests/support/ChildProcess.hpp"

namespace enginetest {
namespace {

using Child = testsupport::ChildProcess;

class ExecutableTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ::setenv("ZARVO_DATA_DIR", data.Path().c_str(), 1); }
    TempFolder data;
};

TEST_P(ExecutableTest, QuitsCleanlyOnASignal) {
    Child zarvo({ZARVO_BINARY, "-batchmode"});
    // The first line may come before the signal handlers are installed (the document
    // database's driver warns at its start when it has no shared memory): the scene's first
    // heartbeat comes after them.
    ASSERT_TRUE(zarvo.WaitForOutput("[Info | Heartbeat] MainDemo alive 1")) << zarvo.Output();
    zarvo.Signal(GetParam());
    EXPECT_EQ(zarvo.WaitForExit(), 0) << zarvo.Output();
}

INSTANTIATE_TEST_SUITE_P(Signals, ExecutableTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

TEST(ExecutableStartTest, ASceneThatCannotLoadEndsTheProcessWithTheReason) {
    Child zarvo({ZARVO_BINARY, "-batchmode", "-kelLoadScene", "NoSuchScene"});
    EXPECT_EQ(zarvo.WaitForExit(), 1);
    EXPECT_NE(zarvo.Output().find("scene 'NoSuchScene'"), std::string::npos) << zarvo.Output();
}

}  // namespace
}  // namespace enginetest
