// Stored preferences: typed values with fallbacks, surviving a restart in the data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/LogConsole.hpp"
#include "engine/base/Paths.hpp"
#include "engine/prefs/Prefs.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::Prefs;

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
        prefs.SetString("kel.hudExpanded", "now a text");
        prefs.SetInt("gone", 9);
        prefs.DeleteKey("gone");
        ASSERT_TRUE(prefs.Save());
    }
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "/prefs.json.tmp"));

    Prefs restarted(dataFolder);
    EXPECT_EQ(restarted.GetString("LastServer"), "마을 서버");
    EXPECT_EQ(restarted.GetInt("Sound"), 1);
    EXPECT_FLOAT_EQ(restarted.GetFloat("SoundEffect"), 0.35f);
    EXPECT_EQ(restarted.GetString("kel.hudExpanded"), "now a text");
    EXPECT_FALSE(restarted.HasKey("gone"));
    // A missing key, or one of another type, gives the fallback.
    EXPECT_EQ(restarted.GetInt("gone", -1), -1);
    EXPECT_EQ(restarted.GetInt("LastServer", 7), 7);
    EXPECT_EQ(restarted.GetString("Sound", "none"), "none");
    EXPECT_FLOAT_EQ(restarted.GetFloat("Sound", 2.5f), 2.5f);
    EXPECT_FALSE(restarted.Changed());
}

TEST_F(PrefsTest, AMalformedFileIsIgnoredAndReplacedOnSave) {
    folder.Write("data/prefs.json", "{\"Sound\": 1, ");
    Prefs prefs(engine::Paths::PersistentDataPath());
    EXPECT_FALSE(prefs.HasKey("Sound"));
    prefs.SetInt("Sound", 0);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs(engine::Paths::PersistentDataPath()).GetInt("Sound", 5), 0);
}

TEST_F(PrefsTest, AFailedSaveIsReported) {
    folder.Write("blocker", "a file where the folder should be");
    Prefs prefs((folder.Path() / "blocker").string());
    prefs.SetInt("Sound", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(prefs.Changed());
}

}  // namespace
}  // namespace enginetest
