// The sample chat window against the master's real accounts and chat modules: a logged-in
// client types into the window's input field and clicks its buttons; judged by the
// messages the client sent, the rows the window shows and the stored visibility.
#include "samples/chat/ChatUi.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "framework/client/KelChatClient.hpp"
#include "framework/master/chat/ChatModule.hpp"
#include "framework/packets/ChatMessagePacket.hpp"
#include "samples/RegisterSamplesComponents.hpp"
#include "tests/screens/ScreensMasterFixture.hpp"

namespace zarvo {
namespace {

// The text's characters alone, without a length or an end mark. The channel requests are expected
// to carry their name in this form.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
// Type 1 is a whisper to a player and type 2 a message to a channel. The sender stays at its
// default, so an expected body matches only if the window left it unset as well.
std::vector<std::uint8_t> Packet(std::uint8_t type, const std::string& receiver, const std::string& message) {
    ChatMessagePacket packet;
    packet.Type = type;
    packet.Receiver = receiver;
    packet.Message = message;
    return packet.ToBytes();
}

// The window is built by hand from widgets and talks to a real master through the fixture's
// socket. The tests can therefore judge both what left the client and what the master's answer
// made of the rows.
class ChatWindowSampleTest : public screenstest::ScreensMasterTest {
protected:
    void AddModules() override {
        chatModule = &engine::GameObject::Create("Chat", &host->Owner()).AddComponent<ChatModule>();
    }
    void SetUp() override {
        ScreensMasterTest::SetUp();
        RegisterSamplesComponents();
        // The login's own callback is ignored. The result is read from the client once the
        // exchange has settled, and the tests rely on the user being kim.
        auth.LogIn("kim", "secret1", [](const auto&, const auto&) {});
        Settle();
        ASSERT_TRUE(auth.IsLoggedIn());
    }

    // The window as the sample scene holds it, its parts found by name.
    ChatUi& MakeWindow() {
        // The window finds its parts by these object names, so renaming one here or in the scene
        // breaks the link between them.
        auto& object = Widget("ChatUi", *canvas);
        object.GetComponent<engine::RectTransform>()->sizeDelta = {500, 160};
        // Inactive until its parts exist and the clients are handed over. If it were active, the
        // window could start as soon as the component is added, before UseClients has run.
        object.SetActive(false);
        Widget("MessagesBg", object).AddComponent<engine::Image>().color = {0.1f, 0.1f, 0.2f, 0.8f};
        auto& messages = Widget("Messages", object);
        auto& list = Widget("MessagesList", messages);
        list.AddComponent<engine::LayoutGroup>();
        LabelIn("MessageRow", list);
        auto& input = Widget("InputRow", object);
        InputIn("InputField", input);
        ButtonIn("SendButton", input);
        auto& controls = Widget("ChatControls", object);
        for (const char* name : {"SizeIncreaseButton", "SizeDecreaseButton", "ToggleBgButton"}) ButtonIn(name, controls);
        ButtonIn("ToggleChatButton", object);
        auto& window = object.AddComponent<ChatUi>();
        window.UseClients(chat, auth);
        object.SetActive(true);
        // The frame lets the window start, and settling lets the master's answer arrive. After
        // this the first row already reports the joined channel, which the tests must count as a
        // line.
        Frames(1);
        Settle();
        return window;
    }
    // Types the text into the input field and clicks send.
    void Type(ChatUi& window, const std::string& text) {
        window.InputField->SetText(text);
        // Invokes the button's event directly, without a pointer or a layout, and waits until the
        // master's answer has reached the rows.
        window.SendButton->onClick.Invoke();
        Settle();
    }
    static std::vector<std::string> RowTexts(const ChatUi& window) {
        std::vector<std::string> texts;
        const auto& list = window.MessagesList->Owner();
        // Rows come in child order, which puts the newest last. Inactive children are left out, as
        // they show nothing to the player.
        for (std::size_t i = 0; i < list.ChildCount(); ++i)
            if (list.Child(i).ActiveSelf()) texts.push_back(list.Child(i).GetComponent<engine::Label>()->text);
        return texts;
    }
    static std::string LastRow(const ChatUi& window) {
        const auto texts = RowTexts(window);
        // Without visible rows the result is an empty string, so a comparison fails cleanly
        // instead of reading the back of an empty vector.
        return texts.empty() ? std::string() : texts.back();
    }

    ChatModule* chatModule = nullptr;
    // Uses the fixture's socket, which is why disconnecting that socket is enough to make the
    // window's requests fail.
    KelChatClient chat{socket};
};

TEST_F(ChatWindowSampleTest, WhatIsTypedGoesOutAsItsRequest) {
    ChatUi& window = MakeWindow();
    EXPECT_EQ(LastRow(window), "You have joined a channel 'Global'");
    // A typed line, the one request it may cause and the row it should leave. An op code of 0
    // means the command is refused locally, and an empty line means that the last row is not
    // checked.
    struct Case {
        const char* typed;
        std::int16_t opCode;             // 0: nothing goes out
        std::vector<std::uint8_t> body;  // of the last request of that op code
        std::string line;                // the last row afterwards
    };
    // All cases share one window and build on each other: Lounge must be joined before it can be
    // left, and the reply fails because no whisper has come in yet. Only the first words are split
    // off: "/w bob hi there" gives receiver "bob" and message "hi there" with its space kept.
    const std::vector<Case> cases = {
        {"/w bob hi there", KelOpCodes::ChatMessage, Packet(1, "bob", "hi there"), ""},
        {"/c chan a b", KelOpCodes::ChatMessage, Packet(2, "chan", "a b"), ""},
        {"/c", KelOpCodes::GetCurrentChannels, {}, "You're in these channels: 'Global'"},
        {"/join x", KelOpCodes::JoinChannel, Bytes("x"), "[Error]: This channel is forbidden"},  // too short
        {"/leave x", KelOpCodes::LeaveChannel, Bytes("x"), "[Error]: This channel does not exist"},
        {"/join Lounge", KelOpCodes::JoinChannel, Bytes("Lounge"), "You have joined a channel 'Lounge'"},
        {"/leave Lounge", KelOpCodes::LeaveChannel, Bytes("Lounge"), "Channel 'Lounge'left"},
        {"/setLocal Global", KelOpCodes::SetDefaultChannel, Bytes("Global"), "Local channel set to 'Global'"},
        {" hi", KelOpCodes::ChatMessage, [] {
             // Text without a slash goes out as a channel message with no receiver, its leading
             // space kept. The sender field says "nick", yet the row shows kim, the name the
             // master puts there.
             ChatMessagePacket packet;
             packet.Type = 2;
             packet.Sender = "nick";
             packet.Message = " hi";
             return packet.ToBytes();
         }(), "[<color=#00FF00FF>Global</color>] [kim]:  hi"},  // the master names channel and sender
        {"/w bob", 0, {}, "[Error]: Invalid whisper command. Example: /w Username message"},
        {"/c chan", 0, {}, "[Error]: Invalid channel message command. Example: /ch ChannelName message"},
        {"/r hello", 0, {}, "[Error]: There's no one to reply to"},
        {"/join", 0, {}, "[Error]: To join a channel, you need to provide a name: /join ChannelName"},
        {"/leave", 0, {}, "[Error]: To leave a channel, you need to provide a name: /leave ChannelName"},
        {"/setLocal", 0, {},
         "[Error]: To set a local channel, you need to provide a channel name: /setLocal ChannelName"},
        {"/unknown a b", 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The log of sent requests grows over the whole test. Remembering its length lets the tail
        // after it stand for this command alone.
        const std::size_t before = SentOpCodes().size();
        const std::string lastBefore = LastRow(window);
        Type(window, c.typed);
        const auto sent = SentOpCodes();
        const std::vector<std::int16_t> added(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end());
        if (c.opCode == 0) {
            EXPECT_TRUE(added.empty());
        } else {
            // Exactly one request must have gone out, so a command that sends a second, needless
            // one fails here too.
            ASSERT_EQ(added, std::vector<std::int16_t>{c.opCode});
            EXPECT_EQ(SentBodies(c.opCode).back(), c.body);
        }
        // A search from position 0 that finds the text at 0 is a test for the beginning of the
        // row, so the row may go on after the expected words.
        if (!c.line.empty()) EXPECT_EQ(LastRow(window).rfind(c.line, 0), 0u) << LastRow(window);
        // The field is emptied for refused and unknown commands as well as for sent ones.
        EXPECT_TRUE(window.InputField->Text().empty());
    }
}

TEST_F(ChatWindowSampleTest, ReceivedLinesAreEscapedAndAReplyGoesToTheLastWhisperer) {
    ChatUi& window = MakeWindow();
    auto lee = LoggedIn(*host, "lee");
    // The second player takes a chat name before joining. Its entry into Game-7 leaves no row in
    // this window, since kim is not in that channel yet; the entry into Global does.
    lee.Request(KelOpCodes::PickUsername, std::string_view("lee"));
    lee.Request(KelOpCodes::JoinChannel, std::string_view("Game-7"));
    lee.Request(KelOpCodes::JoinChannel, std::string_view("Global"));
    Settle();
    EXPECT_EQ(LastRow(window), "Player 'lee' joined 'Global'");
    Type(window, "/join Game-7");
    lee.Request(KelOpCodes::ChatMessage, Packet(1, "kim", "psst <b>"));
    Settle();
    // The angle brackets are replaced by their full-width forms U+FF1C and U+FF1E, so received
    // text cannot act as a markup tag. The literal is split because a "b" straight after \x9C
    // would be read as another hex digit.
    EXPECT_EQ(LastRow(window), "[lee] whispers: psst \xEF\xBC\x9C" "b\xEF\xBC\x9E");
    EXPECT_EQ(window.LastWhisperFrom, "lee");
    Type(window, "/r back to you");
    // The reply names no receiver: the window fills in the last whisperer, so the body equals that
    // of a whisper typed to lee.
    EXPECT_EQ(SentBodies(KelOpCodes::ChatMessage).back(), Packet(1, "lee", "back to you"));
    EXPECT_EQ(LastRow(window), "To [lee]: back to you");
    // A channel whose name holds the mask in any letter case shows as a local line.
    lee.Request(KelOpCodes::ChatMessage, Packet(2, "Game-7", "hello"));
    Settle();
    EXPECT_EQ(LastRow(window), "[lee]: hello");
    EXPECT_EQ(window.Rows().back()->color, window.LocalColor);
    lee.Request(KelOpCodes::ChatMessage, Packet(2, "Global", "all"));
    Settle();
    EXPECT_EQ(LastRow(window), "[<color=#00FF00FF>Global</color>] [lee]: all");

    // A list request that fails says so.
    socket->Disconnect();
    Type(window, "/c");
    EXPECT_EQ(LastRow(window), "[Error]: Channels list request failed");
}

TEST_F(ChatWindowSampleTest, TheNewestTwentyLinesStay) {
    ChatUi& window = MakeWindow();
    for (int i = 1; i <= 21; ++i) window.PushNormalMessage("line " + std::to_string(i));
    std::vector<std::string> expected;
    for (int i = 2; i <= 21; ++i) expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(RowTexts(window), expected);
    EXPECT_EQ(window.Rows().size(), 20u);
}

TEST_F(ChatWindowSampleTest, SizeStepsAndTheStoredVisibility) {
    ChatUi& window = MakeWindow();
    // The button is a pointer to a member, so one loop can press either button of the same window.
    struct Case {
        float from;
        engine::Button* ChatUi::*button;
        float to;
    };
    // The height moves to a fixed mark, not by a fixed amount: 160 goes up to 200 but down to 150,
    // and 250 goes up to 300. At 150 and at 300 a further press changes nothing.
    for (const Case& c : {Case{160, &ChatUi::SizeIncreaseButton, 200}, Case{160, &ChatUi::SizeDecreaseButton, 150},
                          Case{300, &ChatUi::SizeIncreaseButton, 300}, Case{150, &ChatUi::SizeDecreaseButton, 150},
                          Case{250, &ChatUi::SizeIncreaseButton, 300}}) {
        window.Owner().GetComponent<engine::RectTransform>()->sizeDelta.y = c.from;
        (window.*c.button)->onClick.Invoke();
        EXPECT_EQ(window.Height(), c.to) << c.from;
    }

    // The background goes see-through and back.
    const engine::Color bg = window.MessagesBg->color;
    window.ToggleBgButton->onClick.Invoke();
    EXPECT_EQ(window.MessagesBg->color, engine::Color(0, 0, 0, 0.01f));
    window.ToggleBgButton->onClick.Invoke();
    EXPECT_EQ(window.MessagesBg->color, bg);

    // Missing: shown. The toggle stores 0 and 1.
    EXPECT_FALSE(prefs.HasKey("qz.chat.isVisible"));
    EXPECT_TRUE(window.Messages->ActiveSelf());
    window.ToggleChatButton->onClick.Invoke();
    // The default of −1 tells a stored 0 from a missing entry, which a default of 0 would hide.
    EXPECT_EQ(prefs.GetInt("qz.chat.isVisible", -1), 0);
    EXPECT_FALSE(window.Messages->ActiveSelf());
    EXPECT_FALSE(window.InputRow->ActiveSelf());
    EXPECT_FALSE(window.ChatControls->ActiveSelf());
    // A new window reads the stored 0.
    ChatUi& hidden = MakeWindow();
    EXPECT_FALSE(hidden.Messages->ActiveSelf());
    window.ToggleChatButton->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("qz.chat.isVisible", -1), 1);
    EXPECT_TRUE(window.Messages->ActiveSelf());
}

}  // namespace
}  // namespace zarvo
