// The chat client and the two profiles clients against a scripted master end: the bodies
// they send, how answers and refusals reach the callbacks, the pushed notices and
// messages, and the game-server side's batching per interval and connection.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/client/KelChatClient.hpp"
#include "framework/client/KelProfilesClient.hpp"
#include "framework/client/KelProfilesServer.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableString.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/framework/FakeClientSocket.hpp"

namespace zarvo {
namespace {

using test::FakeClientSocket;
using Bytes = std::vector<std::uint8_t>;
namespace ser = SerializationExtensions;

// The master's end: records every message and answers requests with a scripted answer.
struct ScriptedMaster {
    struct Reply {
        // A default Reply answers Success with an empty body. An opcode with no entry in the map
        // gets no answer at all.
        ResponseStatus status = ResponseStatus::Success;
        Bytes body;
    };
    explicit ScriptedMaster(FakeClientSocket& socket) : socket(socket) {
        // The handler captures this and is bound to the remote peer that exists at construction.
        // The object must therefore stay in place while messages flow, and a test that reconnects
        // builds another ScriptedMaster for the new connection.
        socket.Remote()->MessageReceived().Subscribe([this](std::shared_ptr<IIncommingMessage> message) {
            // Recorded before the lookup, so messages without a scripted reply are kept too and
            // tests can count or decode them.
            received.push_back({message->OpCode(), message->AsBytes()});
            const auto reply = replies.find(message->OpCode());
            if (reply != replies.end()) message->Respond(reply->second.body, reply->second.status);
        });
    }
    // Sends from the master's side and pumps at once, so the client has handled the message, or
    // dropped it, by the time this returns. Tests check the outcome without running a frame.
    void Push(std::int16_t opCode, Bytes body) {
        socket.Remote()->SendMessage(opCode, std::move(body));
        socket.Pump();
    }
    FakeClientSocket& socket;
    std::map<std::int16_t, Reply> replies;
    std::vector<std::pair<std::int16_t, Bytes>> received;
};

// Both callbacks write through a captured this, so a Result must outlive its request and must not
// be moved while an answer is pending. The called flag tells a refusal apart from no answer.
struct Result {
    bool called = false;
    bool ok = false;
    std::string error;
    std::vector<std::string> list;
    SuccessCallback Success() {
        return [this](bool success, const std::optional<std::string>& text) {
            called = true;
            ok = success;
            // A missing error is stored as an empty string, so tests tell success by ok and not by
            // the text alone.
            error = text.value_or("");
        };
    }
    KelChatClient::ChatChannelsCallback List() {
        return [this](const std::vector<std::string>& names, const std::optional<std::string>& text) {
            called = true;
            // This callback type has no success flag, so success is read from the absence of an
            // error text.
            ok = !text;
            list = names;
            error = text.value_or("");
        };
    }
};

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        STimer::ResetForTests();
        socket->Open();
    }
    void TearDown() override { STimer::ResetForTests(); }
    // Pumps on both sides of the timer. The first pump delivers what the test has just sent,
    // together with its answers. The timer update may then send a batch, and the second pump
    // carries that batch to the master within the same frame.
    void Frame(double seconds = 0) {
        socket->Pump();
        STimer::Instance().Update(seconds);
        socket->Pump();
    }

    // Must be declared before master, whose initializer dereferences it: members are initialized
    // in declaration order.
    std::shared_ptr<FakeClientSocket> socket = std::make_shared<FakeClientSocket>();
    ScriptedMaster master{*socket};
};

// All three senders use one opcode, so the difference lies in the packet fields. The bodies are
// decoded again and compared as packets, which does not tie the test to the byte layout.
TEST_F(ClientTest, ChatSendersBuildTheirPackets) {
    KelChatClient chat(socket);
    chat.SendToDefaultChannel("player1", "hi", {});
    chat.SendPrivateMessage("Bob", "psst", {});
    chat.SendChannelMessage("Global", "all", {});
    Frame();
    std::vector<ChatMessagePacket> sent;
    for (const auto& [opCode, body] : master.received) {
        // A fatal check, so a body of some other message is never parsed as a chat packet.
        ASSERT_EQ(opCode, KelOpCodes::ChatMessage);
        ChatMessagePacket packet;
        EndianBinaryReader reader(body);
        packet.FromBinaryReader(reader);
        sent.push_back(packet);
    }
    ASSERT_EQ(sent.size(), 3u);
    // The message to the default channel is an ordinary ChannelMessage with an empty name where
    // the third packet has "Global". Only this sender passes on "player1".
    EXPECT_EQ(sent[0], ChatMessagePacket::Of(ChatMessagePacket::ChannelMessage, "", "player1", "hi"));
    EXPECT_EQ(sent[1], ChatMessagePacket::Of(ChatMessagePacket::PrivateMessage, "Bob", "", "psst"));
    EXPECT_EQ(sent[2], ChatMessagePacket::Of(ChatMessagePacket::ChannelMessage, "Global", "", "all"));
}

// Four requests are queued before a single frame, so each answer must find its own callback. The
// second half repeats two of them on a closed connection.
TEST_F(ClientTest, ChatAnswersReachTheCallbacks) {
    KelChatClient chat(socket);
    master.replies[KelOpCodes::JoinChannel] = {ResponseStatus::Failed,
                                               ser::ToBytes(std::string_view("This channel is forbidden"))};
    // A refusal with an empty body has no text to pass on, and the callback then gets "Unknown
    // error".
    master.replies[KelOpCodes::LeaveChannel] = {ResponseStatus::Failed, {}};
    master.replies[KelOpCodes::GetCurrentChannels] = {ResponseStatus::Success,
                                                      ser::ToBytes(std::vector<std::string>{"Global", "길드"})};
    master.replies[KelOpCodes::SetDefaultChannel] = {ResponseStatus::Success, {}};
    Result join, leave, channels, set;
    chat.JoinChannel("a", join.Success());
    chat.LeaveChannel("b", leave.Success());
    chat.GetMyChannels(channels.List());
    chat.SetDefaultChannel("c", set.Success());
    Frame();
    EXPECT_EQ(join.error, "This channel is forbidden");
    EXPECT_EQ(leave.error, "Unknown error");
    EXPECT_EQ(channels.list, (std::vector<std::string>{"Global", "길드"}));
    EXPECT_TRUE(set.ok);

    socket->Disconnect();
    const std::size_t sent = master.received.size();
    // Fresh results, so values left from the first half cannot satisfy the checks below. No frame
    // runs before them either: the refusal has to come from within the call itself.
    Result closed, closedJoin;
    chat.GetMyChannels(closed.List());
    chat.JoinChannel("a", closedJoin.Success());
    EXPECT_TRUE(closed.called && closed.list.empty());
    EXPECT_EQ(closed.error, "Not connected");
    EXPECT_EQ(closedJoin.error, "Not connected");
    // Nothing reached the master after the disconnection.
    EXPECT_EQ(master.received.size(), sent);
}

TEST_F(ClientTest, ChatPushesRaiseEvents) {
    KelChatClient chat(socket);
    master.Push(KelOpCodes::ChatMessage, ChatMessagePacket{}.ToBytes());  // no subscriber: dropped
    std::vector<std::string> joins;
    std::vector<ChatMessagePacket> messages;
    chat.UserJoinedChannel.Subscribe(
        [&](const std::string& channel, const std::string& user) { joins.push_back(channel + "|" + user); });
    chat.MessageReceived.Subscribe([&](const ChatMessagePacket& packet) { messages.push_back(packet); });
    master.Push(KelOpCodes::UserJoinedChannel, ser::ToBytes(std::vector<std::string>{"Global", "Kim"}));
    // The notice needs a channel and a user. A list with one entry decodes well but must not raise
    // the event.
    master.Push(KelOpCodes::UserJoinedChannel, ser::ToBytes(std::vector<std::string>{"only one"}));
    // The four bytes are a big-endian count of 9 with no entries behind it, so reading the list
    // runs out of data. The push is dropped, and the next one below still arrives.
    master.Push(KelOpCodes::UserJoinedChannel, Bytes{0, 0, 0, 9});
    const ChatMessagePacket packet = ChatMessagePacket::Of(ChatMessagePacket::PrivateMessage, "", "Kim", "안녕");
    master.Push(KelOpCodes::ChatMessage, packet.ToBytes());
    EXPECT_EQ(joins, (std::vector<std::string>{"Global|Kim"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], packet);
}

// Both ends must register the same keys with the same types, so every profile in these tests is
// made here: key 1 is a number, key 2 a string.
std::shared_ptr<ObservableServerProfile> Profile(const std::string& name) {
    auto profile = std::make_shared<ObservableServerProfile>(name);
    profile->AddProperty<ObservableInt>(1);
    profile->AddProperty<ObservableString>(2);
    return profile;
}

// Builds the complete profile as the master would answer it. The name stays empty because the
// tests load these bytes into profiles that have names of their own.
Bytes WholeOf(std::int32_t coins, const std::string& title) {
    auto profile = Profile("");
    profile->GetProperty<ObservableInt>(1)->Set(coins);
    profile->GetProperty<ObservableString>(2)->Set(title);
    return profile->ToBytes();
}

// Covers the first fill, a later partial update, a malformed update and a request on a closed
// connection, all on one profile object.
TEST_F(ClientTest, TheClientProfileFollowsThePushes) {
    KelProfilesClient client(socket);
    master.replies[KelOpCodes::ClientProfileRequest] = {ResponseStatus::Success, WholeOf(7, "a")};
    auto mine = Profile("Bob");
    Result filled;
    client.GetProfileValues(mine, filled.Success());
    Frame();
    ASSERT_TRUE(filled.ok) << filled.error;
    EXPECT_EQ(master.received[0].second, (Bytes{0, 0, 0, 2}));  // the property count
    EXPECT_EQ(mine->GetProperty<ObservableInt>(1)->Value(), 7);

    auto source = Profile("Bob");
    // Only key 1 is set on the source, so its updates leave key 2 out. That is why the title "a"
    // from the first fill survives below while the number goes from 7 to 9.
    source->GetProperty<ObservableInt>(1)->Set(9);
    master.Push(KelOpCodes::UpdateClientProfile, source->GetUpdates());
    master.Push(KelOpCodes::UpdateClientProfile, Bytes{0, 0, 0, 1, 0});  // malformed: dropped
    EXPECT_EQ(mine->GetProperty<ObservableInt>(1)->Value(), 9);
    EXPECT_EQ(mine->GetProperty<ObservableString>(2)->Value(), "a");

    socket->Disconnect();
    Result closed;
    client.GetProfileValues(mine, closed.Success());
    EXPECT_EQ(closed.error, "Not connected");
}

// The batches of 32070 the master received: per batch, user name -> updates block.
std::vector<std::map<std::string, Bytes>> Batches(const ScriptedMaster& master) {
    // Each body is a count followed by, per user, a name, a length and that many bytes of updates.
    // The map would merge a user who appears twice in one batch, so its size counts distinct
    // users.
    std::vector<std::map<std::string, Bytes>> batches;
    for (const auto& [opCode, body] : master.received) {
        // The profile requests are recorded in the same list and have a different layout.
        if (opCode != KelOpCodes::UpdateServerProfile) continue;
        EndianBinaryReader reader(body);
        std::map<std::string, Bytes> batch;
        for (std::int32_t i = reader.ReadInt32(); i > 0; --i) {
            std::string name = reader.ReadString();
            batch[name] = reader.ReadBytes(reader.ReadInt32());
        }
        // Bytes left over would mean that the count or a length disagrees with what was written.
        EXPECT_TRUE(reader.AtEnd());
        batches.push_back(batch);
    }
    return batches;
}

TEST_F(ClientTest, GameServerChangesTravelInOneBatchPerInterval) {
    KelProfilesServer server(socket);
    master.replies[KelOpCodes::ServerProfileRequest] = {ResponseStatus::Success, WholeOf(100, "x")};
    std::vector<std::shared_ptr<ObservableServerProfile>> profiles;
    for (const char* name : {"A", "B", "C"}) {
        profiles.push_back(Profile(name));
        Result filled;
        server.FillProfileValues(profiles.back(), filled.Success());
        // The frame must run inside the loop, because the callback writes to filled, which ends
        // with the iteration.
        Frame();
        ASSERT_TRUE(filled.ok) << filled.error;
    }
    Frame(0.2);
    EXPECT_TRUE(Batches(master).empty());  // filled values are not sent back

    // Two changes to one property and one change in each of two other profiles: the batch must
    // hold three users, not four entries.
    profiles[0]->GetProperty<ObservableInt>(1)->Add(1);
    profiles[0]->GetProperty<ObservableInt>(1)->Add(1);
    profiles[1]->GetProperty<ObservableString>(2)->Set("y");
    profiles[2]->GetProperty<ObservableInt>(1)->Set(5);
    // 0.05 seconds after the changes nothing has been sent. The next frame brings the total to
    // 0.11 seconds, and by then a single batch carries everything.
    Frame(0.05);
    EXPECT_TRUE(Batches(master).empty());
    Frame(0.06);
    auto batches = Batches(master);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 3u);
    // Starts from the same 100 the server was filled with and applies only A's block. Reaching 102
    // shows that both additions are in it.
    auto copy = Profile("A");
    copy->FromBytes(WholeOf(100, "x"));
    copy->ApplyUpdates(batches[0]["A"]);
    EXPECT_EQ(copy->GetProperty<ObservableInt>(1)->Value(), 102);
    Frame(0.2);
    EXPECT_EQ(Batches(master).size(), 1u);  // nothing changed since

    // Changes made while the connection is down wait for it.
    socket->Disconnect();
    // The frame that follows lets an interval pass while the connection is closed. The change must
    // stay pending through it instead of being lost.
    profiles[1]->GetProperty<ObservableInt>(1)->Set(50);
    Frame(0.2);
    socket->Connect("127.0.0.1", 5000);
    socket->Open();
    // Listens on the new connection and starts with an empty record, so the batch counted below
    // can only have been sent after the reconnection.
    ScriptedMaster after(*socket);
    Frame(0.2);
    ASSERT_EQ(Batches(after).size(), 1u);
    EXPECT_TRUE(Batches(after)[0].contains("B"));

    // Disposing a profile must also remove it from the server's lookup, without touching the
    // others.
    profiles[1]->Dispose();
    EXPECT_EQ(server.GetProfile("B"), nullptr);
    EXPECT_NE(server.GetProfile("A"), nullptr);
}

}  // namespace
}  // namespace zarvo
