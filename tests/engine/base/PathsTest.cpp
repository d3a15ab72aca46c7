/*
 * Checks that the data folder named by the environment is created private, and that one opened to
 * others later is reported once but left as it is. Log lines are caught through a replaced sink.
 */
#include "engine/base/Paths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/LogConsole.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace engine {
namespace {

TEST(PathsTest, ADataFolderOthersMayUseGetsOneWarning) {
    enginetest::TempFolder root;
    std::vector<std::string> lines;
    LogConsole::SetSink([&](LogSeverity, std::string_view line) { lines.emplace_back(line); });
    const auto folder = root.Path() / "data";
    ::setenv("ZARVO_DATA_DIR", folder.c_str(), 1);

    EXPECT_EQ(Paths::PersistentDataPath(), folder.string());  // made private: no warning
    // The mask covers the special bits too, so the mode must be exactly 0700.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_all);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    // Two calls with the same open folder must add one line between them.
    Paths::PersistentDataPath();
    Paths::PersistentDataPath();
    ::unsetenv("ZARVO_DATA_DIR");
    // The sink refers to the local lines vector, so it is removed before that goes out of scope.
    LogConsole::SetSink({});
    EXPECT_EQ(lines, std::vector<std::string>{"[Warn | Engine] The data folder " + folder.string() +
                                              " has mode 0755: other users may read its keys and database (make "
                                              "it mode 0700)"});
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms(0755));  // kept: it may be shared on purpose
}

}  // namespace
}  // namespace engine
