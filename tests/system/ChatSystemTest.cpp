// Chat between two clients of the real master (the game's scene, with the game's chat
// module and its SQLite database): channels with their notices, channel and private
// messages stamped with the sender's account name, and a guild's channel that admits
// only the guild's members, as the guild rows in the database say.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/Connection.hpp"
#include "framework/client/KelChatClient.hpp"
#include "tests/system/MasterClient.hpp"
#include "tests/system/MasterProcess.hpp"

namespace systemtest {
namespace {

using zarvo::ChatMessagePacket;
using zarvo::KelChatClient;

// A logged-in user with its chat client and what the master pushed to it.
struct ChatUser {
    explicit ChatUser(int port, const std::string& name) {
        EXPECT_TRUE(client.Connect(port));
        EXPECT_EQ(client.Register(name, "secret-1", name + "@example.com"), std::nullopt);
        EXPECT_NE(client.LogIn(name, "secret-1").account, nullptr);
        chat = std::make_unique<KelChatClient>(client.Socket());
        chat->MessageReceived.Subscribe([this](const ChatMessagePacket& packet) { messages.push_back(packet); });
        chat->UserJoinedChannel.Subscribe(
            [this](const std::string& channel, const std::string& user) { joined.push_back(channel + ":" + user); });
        chat->UserLeftChannel.Subscribe(
            [this](const std::string& channel, const std::string& user) { left.push_back(channel + ":" + user); });
    }
    // The request's error text; empty on success.
    std::string Do(const std::function<void(zarvo::SuccessCallback)>& request) {
        auto result = std::make_shared<Outcome<std::string>>();
        request([result](bool ok, const std::optional<std::string>& error) {
            result->Set(ok ? std::string() : error.value_or("(no text)"));
        });
        EXPECT_TRUE(PumpUntil([&] { return result->done; })) << "no chat answer";
        return result->value;
    }
    std::vector<std::string> Users(const std::string& channel) {
        auto result = std::make_shared<Outcome<std::vector<std::string>>>();
        chat->GetUsersInChannel(channel,
                                [result](const std::vector<std::string>& users, const auto&) { result->Set(users); });
        EXPECT_TRUE(PumpUntil([&] { return result->done; }));
        return result->value;
    }

    MasterClient client;
    std::unique_ptr<KelChatClient> chat;
    std::vector<ChatMessagePacket> messages;
    std::vector<std::string> joined, left;
};

TEST(ChatSystemTest, TwoClientsChatInChannelsPrivatelyAndInTheirGuild) {
    MasterProcess master;
    ASSERT_TRUE(master.Started()) << master.Output();
    ChatUser bob(master.Port(), "bobby");
    ChatUser kim(master.Port(), "kimmy");

    EXPECT_EQ(bob.Do([&](auto done) { bob.chat->JoinChannel("Global", done); }), "");
    EXPECT_EQ(kim.Do([&](auto done) { kim.chat->JoinChannel("global", done); }), "");
    ASSERT_TRUE(PumpUntil([&] { return !bob.joined.empty(); }));
    EXPECT_EQ(bob.joined, (std::vector<std::string>{"Global:kimmy"}));
    EXPECT_TRUE(kim.joined.empty());
    EXPECT_EQ(bob.Users("GLOBAL"), (std::vector<std::string>{"bobby", "kimmy"}));

    // Kim's first channel is its default: a message without a channel goes there, stamped
    // with Kim's account name whatever the client wrote as the sender.
    EXPECT_EQ(kim.Do([&](auto done) { kim.chat->SendToDefaultChannel("관리자", "안녕하세요", done); }), "");
    ASSERT_TRUE(PumpUntil([&] { return !bob.messages.empty() && !kim.messages.empty(); }));
    EXPECT_EQ(bob.messages[0].Sender, "kimmy");
    EXPECT_EQ(bob.messages[0].Receiver, "Global");
    EXPECT_EQ(bob.messages[0].Message, "안녕하세요");

    EXPECT_EQ(bob.Do([&](auto done) { bob.chat->SendPrivateMessage("KIMMY", "psst", done); }), "");
    ASSERT_TRUE(PumpUntil([&] { return kim.messages.size() == 2; }));
    EXPECT_EQ(kim.messages[1].Type, ChatMessagePacket::PrivateMessage);
    EXPECT_EQ(kim.messages[1].Sender, "bobby");
    EXPECT_EQ(bob.messages.size(), 1u);
    EXPECT_EQ(bob.Do([&](auto done) { bob.chat->SendPrivateMessage("nobody", "?", done); }),
              "User 'nobody' is not online");

    // The guild rows: Bob's account has a character in the guild Knights, Kim's has none.
    {
        auto db = engine::sql::Connection::Open(master.DatabaseFile());
        ASSERT_TRUE(db) << db.Error().Message();
        ASSERT_TRUE(db->Exec("INSERT INTO guild_info VALUES ('Knights', '')"));
        ASSERT_TRUE(
            db->Exec("INSERT INTO characters VALUES ('Arthur', 'bobby', 'Warrior', 0, 0, 1, 10, 10, 1, 1, 0, "
                     "0, 0, 0, 0, 'Knights', 0, '', 0)"));
    }
    EXPECT_EQ(kim.Do([&](auto done) { kim.chat->JoinChannel("KNIGHTS", done); }), "This channel is forbidden");
    EXPECT_EQ(bob.Do([&](auto done) { bob.chat->JoinChannel("knights", done); }), "");
    EXPECT_EQ(kim.Do([&](auto done) { kim.chat->SendChannelMessage("Knights", "let me in", done); }),
              "You're not in the 'Knights' channel");
    EXPECT_EQ(kim.Do([&](auto done) { kim.chat->PickUsername("Nick", done); }), "Username picking is disabled");

    // Leaving is announced to those who stay.
    EXPECT_EQ(kim.Do([&](auto done) { kim.chat->LeaveChannel("Global", done); }), "");
    ASSERT_TRUE(PumpUntil([&] { return !bob.left.empty(); }));
    EXPECT_EQ(bob.left, (std::vector<std::string>{"Global:kimmy"}));
}

}  // namespace
}  // namespace systemtest
