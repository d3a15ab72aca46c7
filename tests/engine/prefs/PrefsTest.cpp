// Stored preferences: typed values with fallbacks, surviving a restart in the data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/LogConsole.hpp"
#include "engine/base/Paths.hpp"
#include "engine/prefs/Prefs.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::Prefs;

// Points the data folder at a temporary one through an environment variable and silences the log.
// Both settings are process-wide, so SetUp has to run before a test asks for the path, and
// TearDown undoes them for the tests that follow.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ZARVO_DATA_DIR", (folder.Path() / "data").c_str(), 1);
        engine::LogConsole::SetSink([](engine::LogSeverity, std::string_view) {});
    }
    void TearDown() override {
        ::unsetenv("ZARVO_DATA_DIR");
        engine::LogConsole::SetSink({});
    }
    TempFolder folder;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
    const std::string dataFolder = engine::Paths::PersistentDataPath();
    EXPECT_EQ(dataFolder, (folder.Path() / "data").string());
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder));  // created on demand
    {
        Prefs prefs(dataFolder);
        prefs.SetString("LastServer", "마을 서버");
        prefs.SetInt("Sound", 1);
        prefs.SetFloat("SoundEffect", 0.35f);
        prefs.SetInt("kel.hudExpanded", 0);
        // The same key was an int a line earlier; the last write decides both the value and its
        // type.
        prefs.SetString("kel.hudExpanded", "now a text");
        prefs.SetInt("gone", 9);
        prefs.DeleteKey("gone");
        ASSERT_TRUE(prefs.Save());
    }
    // Only the file itself is left: no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataFolder), std::filesystem::directory_iterator()), 1);

    // A second object on the same folder knows just what Save put in the file, which stands in for
    // a restart.
    Prefs restarted(dataFolder);
    EXPECT_EQ(restarted.GetString("LastServer"), "마을 서버");
    EXPECT_EQ(restarted.GetInt("Sound"), 1);
    EXPECT_FLOAT_EQ(restarted.GetFloat("SoundEffect"), 0.35f);
    EXPECT_EQ(restarted.GetString("kel.hudExpanded"), "now a text");
    EXPECT_FALSE(restarted.HasKey("gone"));
    // A missing key, or one of another type, gives the fallback.
    EXPECT_EQ(restarted.GetInt("gone", -1), -1);
    // Getters don't convert: the text gives 7 here, and the int 1 stored as Sound gives 2.5 when
    // read as a float.
    EXPECT_EQ(restarted.GetInt("LastServer", 7), 7);
    EXPECT_EQ(restarted.GetString("Sound", "none"), "none");
    EXPECT_FLOAT_EQ(restarted.GetFloat("Sound", 2.5f), 2.5f);
    EXPECT_FALSE(restarted.Changed());
}

TEST_F(PrefsTest, AMalformedFileIsIgnoredAndReplacedOnSave) {
    // The JSON breaks off after a complete pair, yet that pair isn't kept either: Sound is missing
    // after loading.
    folder.Write("data/prefs.json", "{\"Sound\": 1, ");
    Prefs prefs(engine::Paths::PersistentDataPath());
    EXPECT_FALSE(prefs.HasKey("Sound"));
    prefs.SetInt("Sound", 0);
    ASSERT_TRUE(prefs.Save());
    // Reading 0 proves the save, as the old file held 1 and a missing key would give 5.
    EXPECT_EQ(Prefs(engine::Paths::PersistentDataPath()).GetInt("Sound", 5), 0);
}

TEST_F(PrefsTest, AFailedSaveIsReported) {
    folder.Write("blocker", "a file where the folder should be");
    Prefs prefs((folder.Path() / "blocker").string());
    prefs.SetInt("Sound", 1);
    EXPECT_FALSE(prefs.Save());
    // The change stays pending after a failed save, so a caller can tell that its values aren't on
    // disk.
    EXPECT_TRUE(prefs.Changed());
}

// Map servers sharing a data folder save at the same exit: neither save may fail.
TEST_F(PrefsTest, TwoProcessesSavingTogetherBothSucceed) {
    // Resolved before the fork, so parent and child write to the same folder.
    const std::string dataFolder = engine::Paths::PersistentDataPath();
    const auto saveMany = [&](int value) {
        Prefs prefs(dataFolder);
        int failures = 0;
        for (int i = 0; i < 200; ++i) {
            prefs.SetInt("Sound", value + i);
            if (!prefs.Save()) ++failures;
        }
        return failures;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips destructors and exit handlers; a normal exit path in the child could remove the
    // temporary folder while the parent still saves. The exit code carries the child's result
    // back.
    if (child == 0) ::_exit(saveMany(1000) == 0 ? 0 : 1);
    EXPECT_EQ(saveMany(0), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Either process may have saved last, leaving 199 or 1199. The fallback of -1 would show a
    // file that can't be read.
    EXPECT_GE(Prefs(dataFolder).GetInt("Sound", -1), 0);
}

}  // namespace
}  // namespace enginetest
