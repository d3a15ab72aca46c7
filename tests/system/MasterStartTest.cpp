// Starts of the real master that must not happen: rather than listening with a module or
// its database missing, the process says why and ends with exit code 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.hpp"
#include "tests/system/MasterProcess.hpp"

namespace systemtest {
namespace {

// A content folder of one scene "Start" (the translation table copied from the game's),
// and a data folder; both are removed at the end, and the environment is restored.
class MasterStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("zarvo-start-" + std::to_string(FreePort()));
        std::filesystem::create_directories(root_ / "content/scenes");
        std::filesystem::create_directories(root_ / "content/csv");
        std::filesystem::create_directories(root_ / "data");
        std::filesystem::copy_file(ZARVO_SOURCE_DIR "/content/csv/korean_con.csv",
                                   root_ / "content/csv/korean_con.csv");
        Write("content/config.json", R"({"firstScene": "Start"})");
        for (const char* name : {"ZARVO_CONTENT_DIR", "ZARVO_DATA_DIR"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        ::setenv("ZARVO_CONTENT_DIR", (root_ / "content").c_str(), 1);
        ::setenv("ZARVO_DATA_DIR", (root_ / "data").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZARVO_CONTENT_DIR");
        ::unsetenv("ZARVO_DATA_DIR");
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    // The master of the scene, asked to start; its exit code.
    int RunMaster(const std::string& scene) {
        Write("content/scenes/Start.json", scene);
        // A port that was free a moment ago may be taken meanwhile; another one is tried.
        int code = -1;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreePort();
            process_ = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
                ZARVO_BINARY, "-batchmode", "-kelStartMaster", "-kelMasterPort", std::to_string(port_)});
            code = process_->WaitForExit();
            if (Output().find("Address already in use") == std::string::npos) break;
        }
        return code;
    }

    const std::string& Output() const { return process_->Output(); }

    // The master ended with exit code 1 and the line that says why, and never listened.
    void ExpectRefusedStart(int code, const std::string& reason) const {
        EXPECT_EQ(code, 1) << Output();
        EXPECT_NE(Output().find("The master server did not start on port " + std::to_string(port_) + ": " + reason),
                  std::string::npos)
            << Output();
        EXPECT_EQ(Output().find("Started on port"), std::string::npos) << Output();
    }

    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::string>> saved_;
    std::unique_ptr<testsupport::ChildProcess> process_;
    int port_ = 0;
};

TEST_F(MasterStartTest, TwoModulesOfOneTypeEndTheProcessBeforeAnyModuleRuns) {
    const int code = RunMaster(R"({"objects": [{"name": "MasterServer",
        "components": [{"type": "MasterServerBehaviour"}, {"type": "TarnwellDbFactory"}],
        "children": [{"name": "A", "components": [{"type": "AuthModule"}]},
                     {"name": "B", "components": [{"type": "AuthModule"}]}]}]})");
    ExpectRefusedStart(code, "A module already exists in the server: zarvo::AuthModule. The process ends.");
}

TEST_F(MasterStartTest, ADatabaseThatCannotBeOpenedEndsTheProcess) {
    std::filesystem::remove_all(root_ / "data");
    Write("data", "a file where the data folder should be");
    const int code = RunMaster(R"({"objects": [{"name": "MasterServer",
        "components": [{"type": "MasterServerBehaviour"}, {"type": "TarnwellDbFactory"}],
        "children": [{"name": "Auth", "components": [{"type": "AuthModule"}]}]}]})");
    ExpectRefusedStart(code, "A Started handler failed: ");
}

TEST_F(MasterStartTest, AKeyFileThatIsRefusedEndsTheProcess) {
    Write("data/permission-keys", "map-secret=1\n");
    std::filesystem::permissions(root_ / "data/permission-keys", std::filesystem::perms(0644));
    const int code = RunMaster(R"({"objects": [{"name": "MasterServer",
        "components": [{"type": "MasterServerBehaviour"}, {"type": "TarnwellDbFactory"}],
        "children": [{"name": "Auth", "components": [{"type": "AuthModule"}]}]}]})");
    ExpectRefusedStart(code, "its permission key file was refused. The process ends.");
    EXPECT_EQ(Output().find("map-secret"), std::string::npos) << "the key is never logged";
}

}  // namespace
}  // namespace systemtest
