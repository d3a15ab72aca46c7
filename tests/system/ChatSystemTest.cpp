// Chat between two clients of the real master (the game's scene, with the game's chat
// module and its SQLite database): a client chats as the character it selected to enter
// the world, in channels with their notices, with channel and private messages stamped
// with that character's name (never the account's), and in a guild's channel that admits
// only the guild's characters, as the rows in the database say.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/Connection.hpp"
#include "framework/client/KelChatClient.hpp"
#include "tests/system/MasterClient.hpp"
#include "tests/system/MasterProcess.hpp"
#include "zones/GameOpCodes.hpp"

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
        Watch();
    }
    // The account's new character, selected to enter the world (the master has no map
    // server here, so the entry itself ends at the missing map).
    void Enter(const std::string& character) {
        using zarvo::GameOpCodes;
        const Answer made = client.Request(GameOpCodes::PlayerCreateCharacter,
                                           zarvo::EncodeGameBody(zarvo::CharacterCreatePacket{"Warrior", character}));
        EXPECT_EQ(made.status, zarvo::ResponseStatus::Success) << made.text;
        EXPECT_EQ(client.Request(GameOpCodes::EnterMapRequest, zarvo::EncodeGameBody(character)).text, "Map not found");
    }
    void Watch() {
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
    // Logged in but not entered: no chat user yet.
    EXPECT_EQ(bob.Do([&](auto done) { bob.chat->JoinChannel("Global", done); }), "Chat cannot identify you");
    bob.Enter("Arthur");
    kim.Enter("Gwen");

    EXPECT_EQ(bob.Do([&](auto done) { bob.chat->JoinChannel("Global", done); }), "");
    EXPECT_EQ(kim.Do([&](auto done) { kim.chat->JoinChannel("global", done); }), "");
    ASSERT_TRUE(PumpUntil([&] { return !bob.joined.empty(); }));
    EXPECT_EQ(bob.joined, (std::vector<std::string>{"Global:Gwen"}));
    EXPECT_TRUE(kim.joined.empty());
    EXPECT_EQ(bob.Users("GLOBAL"), (std::vector<std::string>{"Arthur", "Gwen"}));

    // Kim's first channel is its default: a message without a channel goes there, stamped
    // with Kim's character name whatever the client wrote as the sender.
    EXPECT_EQ(kim.Do([&](auto done) { kim.chat->SendToDefaultChannel("관리자", "안녕하세요", done); }), "");
    ASSERT_TRUE(PumpUntil([&] { return !bob.messages.empty() && !kim.messages.empty(); }));
    EXPECT_EQ(bob.messages[0].Sender, "Gwen");
    EXPECT_EQ(bob.messages[0].Receiver, "Global");
    EXPECT_EQ(bob.messages[0].Message, "안녕하세요");

    // Whispers address characters, letter case ignored; account names reach nobody.
    EXPECT_EQ(bob.Do([&](auto done) { bob.chat->SendPrivateMessage("GWEN", "psst", done); }), "");
    ASSERT_TRUE(PumpUntil([&] { return kim.messages.size() == 2; }));
    EXPECT_EQ(kim.messages[1].Type, ChatMessagePacket::PrivateMessage);
    EXPECT_EQ(kim.messages[1].Sender, "Arthur");
    EXPECT_EQ(bob.messages.size(), 1u);
    EXPECT_EQ(bob.Do([&](auto done) { bob.chat->SendPrivateMessage("kimmy", "?", done); }),
              "User 'kimmy' is not online");

    // The guild rows: Bob's selected character is in the guild Knights; Kim's account has
    // a character of the guild too, but not the one it selected.
    {
        auto db = engine::sql::Connection::Open(master.DatabaseFile());
        ASSERT_TRUE(db) << db.Error().Message();
        ASSERT_TRUE(db->Exec("INSERT INTO guild_info VALUES ('Knights', '')"));
        ASSERT_TRUE(db->Exec("UPDATE characters SET guild = 'Knights' WHERE name = 'Arthur'"));
        ASSERT_TRUE(
            db->Exec("INSERT INTO characters VALUES ('Lancelot', 'kimmy', 'Warrior', 0, 0, 1, 10, 10, 1, 1, 0, "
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
    EXPECT_EQ(bob.left, (std::vector<std::string>{"Global:Gwen"}));
}

}  // namespace
}  // namespace systemtest
