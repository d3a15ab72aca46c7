// The real executable: it starts headless, logs, and ends cleanly with exit code 0 and its
// frame record on SIGINT, SIGTERM or SIGHUP; a scene that cannot load ends it with an error
// code and the reason; the help, unknown and malformed arguments; the log's line frame.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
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
    EXPECT_NE(zarvo.Output().find("[Info | Application] frames: "), std::string::npos) << zarvo.Output();
}

INSTANTIATE_TEST_SUITE_P(Signals, ExecutableTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto& info) {
    return info.param == SIGINT ? "SIGINT" : info.param == SIGTERM ? "SIGTERM" : "SIGHUP";
});

// Every line read from `file`.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(ExecutableTest, LinesAreFramedAndSighupOpensTheLogFileAgain) {
    const auto file = data.Path() / "zarvo.log";
    Child zarvo({ZARVO_BINARY, "-batchmode", "-logFile", file.string(), "-kelLoadScene", "MainDemo"});
    ASSERT_TRUE(zarvo.WaitForOutput("[Info | Heartbeat] MainDemo alive 1")) << zarvo.Output();
    const auto first = FileLines(file);
    ASSERT_FALSE(first.empty());
    const std::regex framed(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z map:MainDemo \[Info \| Heartbeat\] MainDemo alive 1)");
    EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                            [&](const std::string& line) { return std::regex_match(line, framed); }))
        << first.back();

    // A log rotation moves the file away; SIGHUP makes the process write a new one.
    std::filesystem::rename(file, data.Path() / "zarvo.log.1");
    zarvo.Signal(SIGHUP);
    ASSERT_TRUE(zarvo.WaitForOutput("[Info | Application] Log file " + file.string() + " opened again"))
        << zarvo.Output();
    zarvo.Signal(SIGTERM);
    EXPECT_EQ(zarvo.WaitForExit(), 0) << zarvo.Output();
    const auto second = FileLines(file);
    ASSERT_FALSE(second.empty()) << zarvo.Output();
    EXPECT_NE(second.back().find("[Info | Application] frames: "), std::string::npos) << second.back();
}

TEST(ExecutableArgumentsTest, HelpExitsWithoutAWindow) {
    ::unsetenv("DISPLAY");
    for (const char* flag : {"--help", "-h"}) {
        Child zarvo({ZARVO_BINARY, flag});
        EXPECT_EQ(zarvo.WaitForExit(), 0) << zarvo.Output();
        for (const char* part : {"Roles:", "-kelMasterPort N", "(default: 5000)", "ZARVO_DATA_DIR", "-logLevel"})
            EXPECT_NE(zarvo.Output().find(part), std::string::npos) << flag << " " << part;
    }
}

TEST(ExecutableArgumentsTest, AValueThatDoesNotParseEndsTheStartWithCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"-kelMasterPort", "abc"}, {"-logLevel", "loud"}, {"-wsIoThreads", "-2"}, {"-kelSpawnId"}};
    for (const auto& arguments : cases) {
        std::vector<std::string> args{ZARVO_BINARY, "-batchmode"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        Child zarvo(args);
        EXPECT_EQ(zarvo.WaitForExit(), 2) << zarvo.Output();
        EXPECT_NE(zarvo.Output().find("Cannot start: " + arguments[0] + " needs "), std::string::npos)
            << zarvo.Output();
    }
}

TEST_F(ExecutableTest, AnUnknownArgumentIsAWarningNamingTheClosestOne) {
    Child zarvo({ZARVO_BINARY, "-batchmode", "-kelMasterPrt", "5000"});
    ASSERT_TRUE(zarvo.WaitForOutput("[Info | Heartbeat] MainDemo alive 1")) << zarvo.Output();
    EXPECT_NE(zarvo.Output().find("[Warn | Arguments] Unknown argument -kelMasterPrt is ignored; did you mean "
                                  "-kelMasterPort?"),
              std::string::npos)
        << zarvo.Output();
    zarvo.Signal(SIGTERM);
    EXPECT_EQ(zarvo.WaitForExit(), 0);
}

TEST(ExecutableStartTest, ASceneThatCannotLoadEndsTheProcessWithTheReason) {
    Child zarvo({ZARVO_BINARY, "-batchmode", "-kelLoadScene", "NoSuchScene"});
    EXPECT_EQ(zarvo.WaitForExit(), 1);
    EXPECT_NE(zarvo.Output().find("scene 'NoSuchScene'"), std::string::npos) << zarvo.Output();
}

}  // namespace
}  // namespace enginetest
