// The chat window through the widget tree: shown with a local player, typed lines handed
// to the player's chat with the reply prefix left in the input, delivered lines shown
// escaped in their colours, and the history halved at its bound.
#include <gtest/gtest.h>

#include "tests/ui/chat/ChatWindowFixture.hpp"
#include "ui/chat/UIChat.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

class ChatWindowTest : public ChatWindowFixture<UIChat> {
protected:
    engine::Label& Line(std::size_t i) const { return *window->content->Child(i).GetComponent<engine::Label>(); }

};

TEST_F(ChatWindowTest, ShowsWithAPlayerAndStartsWithTheNotices) {
    EXPECT_TRUE(window->panel->ActiveSelf());
    EXPECT_EQ(window->messageInput->characterLimit, 70);
    ASSERT_EQ(window->LineCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Line(i).text.rfind("<b>(Info):</b> ", 0), 0u) << Line(i).text;
        EXPECT_EQ(Line(i).color, chat->info.color);
    }
    SetLocal(nullptr);
    Frame();
    EXPECT_FALSE(window->panel->ActiveSelf());
}

TEST_F(ChatWindowTest, TypedLinesLeaveTheirReplyPrefix) {
    const std::pair<std::string, std::string> cases[] = {
        {"hello", ""}, {"/w bob hi there", "/w bob "}, {"/w bob", ""}, {"/p hi", "/p "}, {"/party hi", ""}};
    for (const auto& [typed, left] : cases) {
        window->messageInput->SetTextWithoutNotify(typed);
        Click(window->sendButton->Owner());
        EXPECT_EQ(window->messageInput->Text(), left) << typed;
    }
    // Return ends the edit and submits; the same press does not focus the input again.
    window->messageInput->SetTextWithoutNotify("/g 길드");
    engine::EventSystem::SetSelected(window->messageInput);
    Key(engine::Key::Return);
    EXPECT_EQ(window->messageInput->Text(), "/g ");
}

TEST_F(ChatWindowTest, DeliveredLinesShowEscapedInTheirColours) {
    chat->TargetMsgLocal(nullptr, "<i>Bob", "<color=red>hi</color>");
    chat->TargetMsgWhisperFrom(nullptr, "Bob", "psst");
    ASSERT_EQ(window->LineCount(), 4u);
    EXPECT_EQ(Line(2).text, "<b>＜i＞Bob:</b> ＜color=red＞hi＜/color＞");
    EXPECT_EQ(Line(2).color, chat->local.color);
    EXPECT_EQ(Line(3).text, "<b>Bob(FROM):</b> psst");
    EXPECT_EQ(Line(3).color, chat->whisper.color);
}

TEST_F(ChatWindowTest, TheHistoryIsHalvedAtItsBound) {
    const std::pair<std::size_t, std::size_t> cases[] = {{99, 100}, {100, 51}};
    for (const auto& [before, after] : cases) {
        while (window->LineCount() > before) {
            engine::Destroy(window->content->Child(0));
            Frame();
        }
        while (window->LineCount() < before) chat->TargetMsgInfo(nullptr, "filler");
        chat->TargetMsgInfo(nullptr, "newest");
        EXPECT_EQ(window->LineCount(), after) << before;
        Frame();
        EXPECT_EQ(window->content->ChildCount(), after) << before;
        EXPECT_EQ(Line(after - 1).text, "<b>(Info):</b> newest");
    }
}

}  // namespace
}  // namespace uitest
