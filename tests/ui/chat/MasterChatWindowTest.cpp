// The chat window over the master's channels through the widget tree, with the master's
// end recorded and answered by the test: what each typed line sends (byte fixtures) and
// shows, the "Global" join at log-in and the reset at log-out, the lines the master
// pushes (escaped, in their channels' colours), the guild channel kept in step with the
// player's guild with its back-off, the history's bound and the scrolling to the newest.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/time/Time.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelChatClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/ui/chat/ChatWindowFixture.hpp"
#include "ui/chat/UIChat_AddOn.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using Bytes = std::vector<std::uint8_t>;

// A request as it reached the master.
struct Sent {
    std::int16_t opCode;
    Bytes body;
    bool operator==(const Sent&) const = default;
};

// Join and leave requests carry the bare channel name, so the expected body gets no length or
// terminator: Text("Global") is six bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Takes the expected wording from the translation table, so a reworded notice does not break the
// comparisons.
std::string Tr(const char* key) { return csLanguageTrans::Shared().GetTransLang(key); }

class MasterChatWindowTest : public ChatWindowFixture<UIChat_AddOn> {
protected:
    // The window's state and its link to the master are static, so they outlive a test and are
    // reset before anything else. The master's end is wired before the base SetUp, because that
    // creates the window and runs its first frame; a request made there already finds a listener.
    void SetUp() override {
        UIChat_AddOn::ResetState();
        UIChat_AddOn::UseMaster(&auth, &masterChat);
        socket->Open();
        socket->Remote()->MessageReceived().Subscribe([this](std::shared_ptr<IIncommingMessage> message) {
            // The request is recorded first and then handed to answer. Since answer is read at
            // each request, a test can replace it midway and the next request gets the new reply.
            // The text lives until the end of the callback, so the view passed to Respond stays
            // valid.
            sent.push_back({message->OpCode(), message->AsBytes()});
            const auto [status, text] = answer(sent.back());
            message->Respond(std::string_view(text), status);
        });
        ChatWindowFixture::SetUp();
        socket->Pump();
        Clear();  // the notices of Chat
    }
    // The base TearDown unloads the scene, and the window with it, while auth and masterChat are
    // still connected. Only then are the static pointers to these members dropped, before the
    // fixture itself is destroyed.
    void TearDown() override {
        ChatWindowFixture::TearDown();
        UIChat_AddOn::UseMaster(nullptr, nullptr);
        UIChat_AddOn::ResetState();
    }

    // One frame with the master's end delivered before and after.
    void Frame() {
        // This hides UiTest::Frame but does not override it: Key and the base SetUp still run the
        // plain frame without pumping. The second pump carries requests made during the update, so
        // they are in sent when Frame returns.
        socket->Pump();
        UiTest::Frame();
        socket->Pump();
    }
    // The click goes through the event system without running a frame, so typing does not advance
    // the manual clock. The final pump delivers the request and its answer, which lets a test
    // compare sent and Lines() straight away.
    void Type(const std::string& text) {
        window->messageInput->SetTextWithoutNotify(text);
        Click(window->sendButton->Owner());
        socket->Pump();
    }
    void Push(const ChatMessagePacket& packet) {
        socket->Remote()->SendMessage(KelOpCodes::ChatMessage, packet.ToBytes());
        socket->Pump();
    }
    // Raises the log-in event directly, without a log-in request, so sent holds just what the
    // window does in response.
    void LogIn() {
        auth.LoggedIn.Invoke();
        socket->Pump();
    }
    // Sets both the guild's name and its member list, as the player would have them in a guild. An
    // empty name leaves an empty Guild, which means no guild. The window notices the change in a
    // later Frame.
    void EnterGuild(const std::string& name) {
        player->setGuildName(name);
        player->guild = Guild{};
        if (!name.empty()) player->guild.AddMember("Hero", 1, GuildRank::Master);
    }
    // The lines shown, oldest first, and the lines' colours.
    std::vector<std::string> Lines() const {
        // A destroyed line stays a child until the next frame, so it is skipped here. Right after
        // a halving this gives the lines that remain, while ChildCount may still include the
        // removed ones.
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < window->content->ChildCount(); ++i)
            if (!window->content->Child(i).IsDestroyed())
                lines.push_back(window->content->Child(i).GetComponent<engine::Label>()->text);
        return lines;
    }
    // Needs at least one child: with none, the index would wrap below zero. Callers check Lines()
    // first or know that a line was just added.
    engine::Color LastColour() const {
        return window->content->Child(window->content->ChildCount() - 1).GetComponent<engine::Label>()->color;
    }
    // Destroyed children leave the tree in a frame, so the loop marks them and runs a frame until
    // none is left. That moves the clock by 0.25 s a pass and does not pump the socket. The
    // requests are forgotten last, so each case starts with no lines and no requests.
    void Clear() {
        while (window->content->ChildCount() > 0) {
            for (std::size_t i = 0; i < window->content->ChildCount(); ++i) engine::Destroy(window->content->Child(i));
            UiTest::Frame();
        }
        sent.clear();
    }

    // Declared before auth and masterChat, which are constructed from it; members are initialised
    // in order of declaration.
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    // The security object is passed as a function, so Kel::Security() runs when the client asks
    // for it and not while the fixture is being built.
    KelAuthClient auth{socket, []() -> KelSecurity& { return Kel::Security(); }};
    KelChatClient masterChat{socket};
    // The master's answer to a request: success by default.
    std::function<std::pair<ResponseStatus, std::string>(const Sent&)> answer = [](const Sent&) {
        return std::pair{ResponseStatus::Success, std::string()};
    };
    std::vector<Sent> sent;
};

// The first case spells out its bytes and so pins the encoding itself; the whisper cases use
// ToBytes and would follow a change of the encoder. In "/w bob  hi" just one space ends the name,
// so the second stays in the message. The party commands neither send nor show anything.
TEST_F(MasterChatWindowTest, TypedLinesGoToTheMasterAsItsMessages) {
    const struct {
        const char* typed;
        std::vector<Sent> sends;
        std::vector<std::string> shown;
    } cases[] = {
        // Plain text goes to the default channel with the character's name as nickname.
        {"hi", {{KelOpCodes::ChatMessage, {0x02, 0x00, 0x00, 0x00, 0x04, 'H', 'e', 'r', 'o', 0x00, 0x02, 'h', 'i'}}}, {}},
        {"/w bob hi there", {{KelOpCodes::ChatMessage, ChatMessagePacket::Of(1, "bob", "", "hi there").ToBytes()}},
         {"<b>bob(TO):</b> hi there"}},
        {"/w bob  hi", {{KelOpCodes::ChatMessage, ChatMessagePacket::Of(1, "bob", "", " hi").ToBytes()}}, {"<b>bob(TO):</b>  hi"}},
        {"/w bob", {}, {"<b>(Info):</b> Invalid whisper command. Example: /w Username message"}},
        {"/r hi", {}, {"<b>(Info):</b> " + Tr("NOONE_REPLAY")}},
        {"/g hi", {}, {"<b>(Info):</b> " + Tr("GUILDJOIN_ERROR")}},
        {"/p hi", {}, {}},
        {"/party", {}, {}},
    };
    // Each case ends in Clear(), so the next one is compared against its own requests and lines
    // alone. The input is empty after all of them, unlike the UIChat window, which keeps a reply
    // prefix.
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_EQ(sent, c.sends) << c.typed;
        EXPECT_EQ(Lines(), c.shown) << c.typed;
        EXPECT_EQ(window->messageInput->Text(), "") << c.typed;
        Clear();
    }
    EXPECT_FALSE(window->messageInput->IsFocused());

    // A refusal of the master shows its text, escaped like every bridge line.
    answer = [](const Sent&) { return std::pair{ResponseStatus::Failed, std::string("User '<b>x' is not online")}; };
    // The refusal is the single line shown: the "(TO)" echo of a whisper appears on success and is
    // absent here. The name in the answer contains a tag, so the expected line has its angle
    // brackets replaced by full-width ones.
    Type("/w <b>x hi");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"<b>(Info):</b> User '＜b＞x' is not online"}));
    EXPECT_EQ(LastColour(), chat->info.color);
}

TEST_F(MasterChatWindowTest, LogInJoinsGlobalOnceAndLogOutForgets) {
    // This exact refusal is how the master reports an existing membership, so the window stays
    // silent and still counts as logged in. The different text used further down must produce a
    // line.
    answer = [](const Sent&) { return std::pair{ResponseStatus::Failed, std::string("Failed to join a channel")}; };
    LogIn();
    EXPECT_EQ(sent, (std::vector<Sent>{{KelOpCodes::JoinChannel, Text("Global")}}));
    EXPECT_TRUE(Lines().empty()) << "already a member: no line";
    EXPECT_TRUE(UIChat_AddOn::isLoggedIn);

    Push(ChatMessagePacket::Of(1, "", "Kim", "psst"));
    EXPECT_EQ(UIChat_AddOn::lastWhisperFrom, "Kim");
    // Set by hand because this player has no guild; otherwise the field would already be empty and
    // the check after log-out would prove nothing.
    UIChat_AddOn::joinedGuildChannel = "Knights";
    auth.LoggedOut.Invoke();
    EXPECT_FALSE(UIChat_AddOn::isLoggedIn);
    EXPECT_EQ(UIChat_AddOn::lastWhisperFrom, "");
    EXPECT_EQ(UIChat_AddOn::joinedGuildChannel, "");
    Clear();
    Type("/r hi");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"<b>(Info):</b> " + Tr("NOONE_REPLAY")}));

    // Another refusal is shown; the next log-in joins again.
    answer = [](const Sent&) { return std::pair{ResponseStatus::Failed, std::string("Not connected")}; };
    // Also empties sent, so the join found below can only come from the second log-in.
    Clear();
    LogIn();
    EXPECT_EQ(sent, (std::vector<Sent>{{KelOpCodes::JoinChannel, Text("Global")}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"<b>(Info):</b> Not connected"}));
}

TEST_F(MasterChatWindowTest, PushedLinesShowEscapedInTheirChannelsColours) {
    // The first number of a packet picks the kind of line: 1 is a whisper, 2 a channel message,
    // and the unknown 0 shows nothing. "gLoBaL" matches the default channel regardless of case and
    // gets no suffix, while any other channel name here is labelled as the guild's.
    const struct {
        ChatMessagePacket packet;
        std::string shown;
        engine::Color colour;
    } cases[] = {
        {ChatMessagePacket::Of(1, "Hero", "Kim", "<i>psst</i>"), "<b>Kim(FROM):</b> ＜i＞psst＜/i＞", chat->whisper.color},
        {ChatMessagePacket::Of(2, "gLoBaL", "<b>Kim", "hi"), "<b>＜b＞Kim:</b> hi", chat->local.color},
        {ChatMessagePacket::Of(2, "Knights", "Kim", "guild"), "<b>Kim(Guild):</b> guild", chat->guild.color},
        {ChatMessagePacket::Of(0, "", "Kim", "unknown"), "", {}},
    };
    for (const auto& c : cases) {
        Push(c.packet);
        EXPECT_EQ(Lines(), c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown})
            << c.packet.Message;
        // The colour is read only when a line is expected, because LastColour needs one.
        if (!c.shown.empty()) EXPECT_EQ(LastColour(), c.colour) << c.packet.Message;
        Clear();
    }
    // "/r" answers the last whisper's sender.
    Type("/r see you");
    // Clear() removed the whisper's line but not the remembered sender, so the reply still goes to
    // "Kim" from the first case.
    EXPECT_EQ(sent, (std::vector<Sent>{{KelOpCodes::ChatMessage, ChatMessagePacket::Of(1, "Kim", "", "see you").ToBytes()}}));
    Clear();
    // With a sender known, an empty reply gives the empty-message notice and not the one about
    // having nobody to answer.
    Type("/r");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"<b>(Info):</b> " + Tr("EMPTYMESSAGE")}));
    Clear();

    // The list holds the channel first and the player second, the reverse of their order in the
    // shown line.
    socket->Remote()->SendMessage(KelOpCodes::UserJoinedChannel, SerializationExtensions::ToBytes(
                                                                     std::vector<std::string>{"Global", "Lee"}));
    socket->Remote()->SendMessage(KelOpCodes::UserLeftChannel, SerializationExtensions::ToBytes(
                                                                   std::vector<std::string>{"Knights", "Lee"}));
    socket->Pump();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"<b>(Info):</b> Player 'Lee' joined 'Global'",
                                                 "<b>(Info):</b> Player 'Lee' left 'Knights'"}));
    Clear();
    // The handler is called directly with its three outcomes: no list, an empty list and two
    // names. For the failed request the error text "x" is not shown; a fixed line takes its place.
    window->HandleReceivedChannelsList(std::nullopt, "x");
    window->HandleReceivedChannelsList(std::vector<std::string>{}, "");
    window->HandleReceivedChannelsList(std::vector<std::string>{"Global", "Knights"}, "");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"<b>(Info):</b> Channels list request failed",
                                                 "<b>(Info):</b> You didn't join any channels",
                                                 "<b>(Info):</b> You're in these channels: 'Global', 'Knights'"}));
}

TEST_F(MasterChatWindowTest, TheGuildChannelFollowsTheGuildWithBackOff) {
    // The log-in and one frame come first and are then forgotten, so the "Global" join is not
    // counted among the tries for the guild channel.
    LogIn();
    Frame();
    sent.clear();
    // Refused joins are tried again after 1, 2, 4 ... s, at most 60 s apart; one error line.
    answer = [](const Sent& s) {
        if (s.opCode == KelOpCodes::JoinChannel) return std::pair{ResponseStatus::Failed, std::string("This channel is forbidden")};
        return std::pair{ResponseStatus::Success, std::string()};
    };
    EnterGuild("Knights");
    std::vector<double> tries;
    // 800 frames of 0.25 s make 200 s. The seven expected waits add up to 1+2+4+8+16+32+60 = 123
    // s, so the eighth try falls well inside the loop.
    for (int frame = 0; frame < 4 * 200; ++frame) {
        const std::size_t before = sent.size();
        Frame();
        // A frame that sent something marks a try, timed by the unscaled clock after that frame.
        if (sent.size() > before) tries.push_back(engine::Time::UnscaledTime());
    }
    ASSERT_GE(tries.size(), 8u);
    std::vector<double> waits;
    // Eight tries give seven gaps, which is why at least eight are asserted before the range is
    // cut. Steps of 0.25 s add up exactly in a double, so the gaps can be compared for equality.
    for (std::size_t i = 1; i < tries.size(); ++i) waits.push_back(tries[i] - tries[i - 1]);
    // The wait doubles up to 32; the next would be 64 and is held at 60.
    const std::vector<double> expected{1, 2, 4, 8, 16, 32, 60};
    EXPECT_EQ(std::vector<double>(waits.begin(), waits.begin() + 7), expected);
    EXPECT_EQ(sent[0], (Sent{KelOpCodes::JoinChannel, Text("Knights")}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"<b>(Info):</b> This channel is forbidden"}));

    // Admitted, then "/g" goes to the channel; a new guild leaves the old channel first.
    answer = [](const Sent&) { return std::pair{ResponseStatus::Success, std::string()}; };
    // The window may be in the middle of its longest wait, 60 s, when the answer changes. 61 s of
    // frames are enough to reach the next try, and the loop stops as soon as the channel is
    // joined.
    for (int frame = 0; frame < 4 * 61 && UIChat_AddOn::joinedGuildChannel.empty(); ++frame) Frame();
    EXPECT_EQ(UIChat_AddOn::joinedGuildChannel, "Knights");
    sent.clear();
    Type("/g 모여라");
    EXPECT_EQ(sent, (std::vector<Sent>{{KelOpCodes::ChatMessage, ChatMessagePacket::Of(2, "Knights", "", "모여라").ToBytes()}}));
    sent.clear();
    // Changing guild directly, with no guildless step between, must still leave the old channel
    // before joining the new one; the comparison checks that order as well as the two requests.
    EnterGuild("Owls");
    Frame();
    Frame();
    EXPECT_EQ(sent, (std::vector<Sent>{{KelOpCodes::LeaveChannel, Text("Knights")},
                                       {KelOpCodes::JoinChannel, Text("Owls")}}));
    EXPECT_EQ(UIChat_AddOn::joinedGuildChannel, "Owls");
    sent.clear();
    // Without a guild there is nothing to join, so the leave is the sole request.
    EnterGuild("");
    Frame();
    Frame();
    EXPECT_EQ(sent, (std::vector<Sent>{{KelOpCodes::LeaveChannel, Text("Owls")}}));
    EXPECT_EQ(UIChat_AddOn::joinedGuildChannel, "");
}

// At 99 lines the new one makes 100 and nothing is removed. At 100 the older half goes first, so
// 50 remain and the new line makes 51. PushNormalMessage is given no sender here, hence the empty
// name in the last line.
TEST_F(MasterChatWindowTest, TheHistoryIsHalvedAndScrolledToTheNewest) {
    const std::pair<std::size_t, std::size_t> cases[] = {{99, 100}, {100, 51}};
    for (const auto& [before, after] : cases) {
        Clear();
        while (Lines().size() < before) window->PushInfoMessage("filler");
        window->PushNormalMessage("newest");
        EXPECT_EQ(Lines().size(), after) << before;
        // Lets the destroyed lines leave the tree, so that ChildCount agrees with Lines() and the
        // index after - 1 is really the newest line.
        UiTest::Frame();
        EXPECT_EQ(window->content->ChildCount(), after) << before;
        EXPECT_EQ(Lines().back(), "<b>:</b> newest");
        // The newest line ends at the view's bottom, inside the 4-unit inset.
        const auto view = window->scrollRect->GetComponent<engine::RectTransform>()->CanvasRect();
        const auto last = window->content->Child(after - 1).GetComponent<engine::RectTransform>()->CanvasRect();
        // Even the shorter history overflows: 51 lines of 20 units with 2 between them need 1120
        // units, and the view leaves 92 inside its inset. The end must therefore be scrolled into
        // view.
        EXPECT_FLOAT_EQ(last.y + last.h, view.y + view.h - 4) << before;
    }
    // While the lines fit, they start at the top.
    Clear();
    // The previous case left the content scrolled, so this also checks that the offset returns to
    // the top. No frame runs between adding the line and measuring it.
    window->PushInfoMessage("one");
    const auto view = window->scrollRect->GetComponent<engine::RectTransform>()->CanvasRect();
    EXPECT_FLOAT_EQ(window->content->Child(0).GetComponent<engine::RectTransform>()->CanvasRect().y, view.y + 4);
}

// The content's two chat windows: each is wired, on a canvas under the HUD's, the history
// clipped to its view.
using ChatWindowTemplateTest = UiTest;

TEST_F(ChatWindowTemplateTest, BothWindowsAreWired) {
    const std::pair<const char*, const char*> windows[] = {{"ChatWindow", "UIChat"},
                                                           {"MasterChatWindow", "UIChat_AddOn"}};
    for (const auto& [name, type] : windows) {
        std::string error;
        GameObject* root = engine::SceneReader::Instantiate(name, {}, error);
        ASSERT_NE(root, nullptr) << error;
        auto* canvas = root->GetComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr) << name;
        EXPECT_LT(canvas->sortingOrder, 5) << "under the HUD";
        // Searching for UIChat also finds a UIChat_AddOn, which derives from it; the type name
        // then tells which of the two the template really holds.
        auto* window = root->GetComponentInChildren<UIChat>(true);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->TypeName(), type);
        EXPECT_TRUE(window->panel && window->messageInput && window->sendButton && window->content &&
                    window->scrollRect && window->textTemplate)
            << name;
        EXPECT_NE(window->scrollRect->GetComponent<engine::RectMask>(), nullptr) << name;
        // The mask clips what lies beneath it, so the content has to hang directly under the
        // masked view for the history to be cut at its edges.
        EXPECT_EQ(window->content->Parent(), window->scrollRect) << name;
    }
}

}  // namespace
}  // namespace uitest
