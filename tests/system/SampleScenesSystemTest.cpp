// The framework's sample scenes in the real client's window against the samples' own
// master (the framework's modules on the document store), driven through the input layer
// by a UI script as a person would use them, judged by what they show and by a screenshot
// compared with its reference image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/system/MasterProcess.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

bool Holds(const std::string& shown, const std::string& line) { return shown.find(line + "\n") != std::string::npos; }

class SampleScenesSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        master_ = std::make_unique<MasterProcess>(std::vector<std::string>{"-kelLoadScene", "SampleMaster"});
        ASSERT_TRUE(master_->Started()) << master_->Output();
    }
    // The sample scene in a window; the script runs to its end.
    std::unique_ptr<WindowClient> Run(const std::string& scene, const std::string& script) {
        auto client = std::make_unique<WindowClient>(
            script, std::vector<std::string>{"-kelLoadScene", scene, "-kelMasterPort", std::to_string(master_->Port())});
        EXPECT_EQ(client->Process().WaitForExit(), 0) << client->Output();
        return client;
    }
    std::unique_ptr<MasterProcess> master_;
};

TEST_F(SampleScenesSystemTest, TheChatWindowJoinsListsAndRefusesAShortWhisper) {
    const auto client = Run("SampleChat", R"(until Connected 30
frames 2
click @GuestButton
until "You have joined a channel 'Global'" 15
click @InputField
text "/join Lounge"
key press Return
until "You have joined a channel 'Lounge'" 10
click @InputField
text "/c"
key press Return
until "You're in these channels" 10
click @InputField
text "/w bob"
key press Return
frames 3
shot sample-chat
quit
)");
    const std::string shown = client->Shown("sample-chat");
    const std::string row = "ScreensCanvas/ChatUi/Messages/MessagesList/MessageRow\tlabel\t";
    for (const char* line : {"You have joined a channel 'Global'", "You have joined a channel 'Lounge'",
                             "You're in these channels: 'Global', 'Lounge'",
                             "[Error]: Invalid whisper command. Example: /w Username message"})
        EXPECT_TRUE(Holds(shown, row + line)) << shown;
    EXPECT_TRUE(Holds(shown, "ScreensCanvas/ChatUi/InputRow/InputField\tinput\t")) << "the field is cleared";
    const auto shot = client->Shot("sample-chat");
    ASSERT_EQ(shot.width, 1280);
    const int off = DifferingPixels(shot, "sample-chat");
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
}

}  // namespace
}  // namespace systemtest
