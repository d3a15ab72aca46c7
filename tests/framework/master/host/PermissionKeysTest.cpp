// The deployment's permission keys: from the environment or an owner-only file in the data
// folder; malformed entries are skipped by position and no key ever reaches the log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/logging/LogManager.hpp"
#include "framework/master/host/PermissionKeys.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using Entries = std::vector<ServerBehaviour::PermissionEntry>;

// Each test works in a folder named after the process id and the test, so test processes running
// side by side do not see each other's key files.
class PermissionKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("zarvo-keys-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void WriteFile(const std::string& text, mode_t mode) {
        const auto path = folder / PermissionKeys::FileName;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // file before the mode changes. Binary mode keeps a carriage return in the text as
        // written.
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), mode);
    }
    std::optional<Entries> Load(const char* environment) {
        return PermissionKeys::Load(environment, folder, LogManager::GetLogger("Keys"));
    }
    // Every log line of the run, for the secrets check.
    std::string AllLines() const {
        std::string text;
        for (LogLevel level : {LogLevel::Info, LogLevel::Warn, LogLevel::Error})
            for (const auto& line : logs.Messages("Keys", level)) text += line + "\n";
        return text;
    }

    test::LogCapture logs;
    std::filesystem::path folder;
};

TEST_F(PermissionKeysTest, TheEnvironmentComesFirstAndSkipsMalformedEntriesByPosition) {
    // This file is valid and owner-only, so its level 9 entry would show up in the result if the
    // environment did not win.
    WriteFile("from-file=9\n", 0600);
    // Positions count the commas, so the empty fourth entry is passed over without a warning but
    // still numbered: map-secret is 1, no-level= is 2, =3 is 3, viewer-secret is 5 and bad=x1 is
    // 6. Blanks around an entry are trimmed.
    const auto entries = Load(" map-secret=1 ,no-level=,=3,, viewer-secret=2,bad=x1");
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (Entries{{"map-secret", 1}, {"viewer-secret", 2}}));
    EXPECT_EQ(
        logs.Messages("Keys", LogLevel::Warn),
        (std::vector<std::string>{"Permission key entry 2 of ZARVO_PERMISSION_KEYS is not KEY=LEVEL: it is ignored",
                                  "Permission key entry 3 of ZARVO_PERMISSION_KEYS is not KEY=LEVEL: it is ignored",
                                  "Permission key entry 6 of ZARVO_PERMISSION_KEYS is not KEY=LEVEL: it is ignored"}));
    // Both accepted keys contain this word, and the next check covers the key text of a refused
    // entry.
    EXPECT_EQ(AllLines().find("secret"), std::string::npos);
    EXPECT_EQ(AllLines().find("no-level"), std::string::npos);
}

TEST_F(PermissionKeysTest, TheFileServesWhenOnlyItsOwnerMayReadIt) {
    EXPECT_FALSE(Load(nullptr));  // neither source: the scene's entries stay
    WriteFile("# game servers\nmap-secret=1\n\n  admin-secret=7\r\nbroken\n", 0600);
    const auto entries = Load("");  // an empty variable counts as not set
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (Entries{{"map-secret", 1}, {"admin-secret", 7}}));
    ASSERT_EQ(logs.Messages("Keys", LogLevel::Warn).size(), 1u);
    EXPECT_TRUE(logs.Messages("Keys", LogLevel::Warn)[0].starts_with("Permission key line 5 of "));

    // An empty result alone could also mean that there is no file; this flag tells a refused file
    // from an absent one.
    bool refused = false;
    EXPECT_TRUE(PermissionKeys::Load(nullptr, folder, LogManager::GetLogger("Keys"), &refused));
    EXPECT_FALSE(refused);
    // One mode lets the group read and the other lets everyone else read; either bit alone is
    // enough to refuse the file, although its content is valid.
    for (mode_t mode : {0640, 0604}) {
        WriteFile("map-secret=1\n", mode);
        EXPECT_FALSE(PermissionKeys::Load(nullptr, folder, LogManager::GetLogger("Keys"), &refused)) << mode;
        EXPECT_TRUE(refused) << mode;
    }
    EXPECT_EQ(logs.Messages("Keys", LogLevel::Error).size(), 2u);
    EXPECT_EQ(AllLines().find("secret"), std::string::npos);
}

// A master with neither source writes one new key, owner-only, and never replaces a file.
TEST_F(PermissionKeysTest, TheFirstStartWritesOneOwnerOnlyKeyAndNeverReplacesAFile) {
    // SetUp made only the outer folder, so the call has to create data itself.
    const auto made = PermissionKeys::CreateFirstKey(folder / "data", LogManager::GetLogger("Keys"));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->size(), 1u);
    const auto& entry = made->front();
    EXPECT_EQ(entry.PermissionLevel, 1);
    // 64 lower-case hexadecimal digits stand for 32 bytes.
    EXPECT_EQ(entry.Key.size(), 64u);
    EXPECT_EQ(entry.Key.find_first_not_of("0123456789abcdef"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat((folder / "data" / PermissionKeys::FileName).c_str(), &status), 0);
    // The mask drops the file-type bits that stat reports along with the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // What the spawner and its map servers read back is the same entry.
    EXPECT_EQ(PermissionKeys::Load(nullptr, folder / "data", LogManager::GetLogger("Keys")), made);

    // The file from the first call is in the way now, so nothing is returned, and the reload below
    // still yields the first entry.
    const auto again = PermissionKeys::CreateFirstKey(folder / "data", LogManager::GetLogger("Keys"));
    EXPECT_FALSE(again);
    EXPECT_EQ(PermissionKeys::Load(nullptr, folder / "data", LogManager::GetLogger("Keys")), made);
    EXPECT_EQ(AllLines().find(entry.Key), std::string::npos) << "the key is never logged";
}

}  // namespace
}  // namespace zarvo
