// The chat module through in-memory peers: chat users from log-ins, channels with their
// notices and default channel, private and channel messages, name picking, the bounds
// and the guild-channel check of the game's variant.
#include "framework/master/chat/ChatModule.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/master/chat/GameChatModule.hpp"
#include "framework/master/chat/IGuildChannels.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;
namespace ser = SerializationExtensions;

// What one client received without asking.
struct Inbox {
    // Each notice is the opcode paired with its decoded string list; for joins and leaves the list
    // holds the channel name, then the user name.
    std::vector<std::pair<std::int16_t, std::vector<std::string>>> notices;  // 32038, 32039
    std::vector<ChatMessagePacket> messages;
};

// Guild rows in memory: guild name -> member user names; answers on the next frame.
class FakeGuilds final : public IGuildChannels {
public:
    // The verdict is worked out at once, but `done` runs later through the main-thread timer, so
    // the chat module has to cope with an answer that arrives after its handler has returned.
    // `allowed` is captured by value, so a later change to `members` does not alter a pending
    // answer.
    void MayJoin(const std::string& username, const std::string& channel,
                 std::function<void(StoreResult<bool>)> done) override {
        const auto guild = members.find(channel);
        // A channel that carries no guild's name is open to everybody. With {"용사들": {"Bob"}}, Kim
        // asking for "용사들" gets a count of 0 and false, while "gm-lounge" is not found and gives
        // true. Both lookups are exact, case included.
        const bool allowed = guild == members.end() || guild->second.count(username) > 0;
        STimer::ExecuteOnMainThread([done, allowed] { done(StoreResult<bool>(allowed)); });
    }
    std::map<std::string, std::set<std::string>> members;
};

// Host, log-in and inbox handling are shared by both module types; `Module` decides which one is
// created and what type `chat` has, so tests reach the variant's own methods without a cast.
template <class Module>
class ChatTestOf : public mastertest::HostTest {
protected:
    // Both modules are attached under the host's owner before the server starts. A failed start is
    // fatal, and GoogleTest then skips the test body, so tests may take a running server for
    // granted.
    void SetUp() override {
        HostTest::SetUp();
        host = &MakeHost();
        auth = &engine::GameObject::Create("Auth", &host->Owner()).AddComponent<AuthModule>();
        chat = &engine::GameObject::Create("Chat", &host->Owner()).AddComponent<Module>();
        ASSERT_TRUE(host->StartServer(5000));
    }

    // A client logged in as `name` (the accounts module's event, as a log-in raises it).
    Client& LogIn(const std::string& name) {
        // Each call opens a new connection, even for a name already logged in. Tests keep the
        // returned reference across further calls, which works because `emplace_back` on a deque
        // leaves references to existing elements valid.
        Client& client = clients.emplace_back(Connect(*host));
        auto user = std::make_shared<UserExtension>(client.serverEnd);
        auto account = std::make_shared<mastertest::FakeAccount>();
        account->SetUsername(name);
        user->Load(account);
        // The extension is attached and its account loaded before the event is raised, so handlers
        // of the event find a complete user on the peer.
        client.serverEnd->AddExtension<IUserExtension>(user);
        auth->TriggerLoggedInEvent(user);
        // The handler keeps a reference into the map; std::map nodes stay put when other names are
        // added. Two connections logged in under one name write to the same inbox.
        Inbox& inbox = inboxes[name];
        client.peer->MessageReceived().Subscribe([&inbox](const std::shared_ptr<IIncommingMessage>& message) {
            // Whatever is not a chat message is decoded as a string list, so a pushed message with
            // another payload needs its own branch here.
            if (message->OpCode() == KelOpCodes::ChatMessage) {
                ChatMessagePacket packet;
                inbox.messages.push_back(message->Deserialize(packet));
            } else {
                std::vector<std::string> list;
                inbox.notices.push_back({message->OpCode(), ser::FromBytes(list, message->AsBytes())});
            }
        });
        return client;
    }
    // `sender` is what the client claims to be. Tests fill it with another name to prove that the
    // module overwrites it before delivery.
    static Answer Send(Client& client, std::uint8_t type, const std::string& receiver, const std::string& text,
                       const std::string& sender = "") {
        ChatMessagePacket packet;
        packet.Type = type;
        packet.Receiver = receiver;
        packet.Sender = sender;
        packet.Message = text;
        return client.Request(KelOpCodes::ChatMessage, packet.ToBytes());
    }
    // Delivers what the host pushed to every client.
    void PumpAll() {
        // Pushed messages reach an inbox only when its client is pumped, so assertions about what
        // other users received come after this call. Clients connected outside `LogIn` are not in
        // `clients` and are not pumped here.
        for (Client& client : clients) client.Pump();
    }
    // For requests that should succeed with a list. The status check is an EXPECT because
    // GoogleTest's fatal assertions cannot be used in a function that returns a value; after a
    // failure the data is decoded all the same.
    static std::vector<std::string> List(const Answer& answer) {
        std::vector<std::string> list;
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        return ser::FromBytes(list, answer.data);
    }

    // These three pointers do not own anything; they are set anew in `SetUp` for each test, as
    // GoogleTest builds a fresh fixture every time.
    ServerBehaviour* host = nullptr;
    AuthModule* auth = nullptr;
    Module* chat = nullptr;
    std::deque<Client> clients;
    // Keyed by the log-in name, not by the character. Reading with [] creates a missing entry, so
    // a misspelled name looks like a user who received nothing.
    std::map<std::string, Inbox> inboxes;
};

using ChatModuleTest = ChatTestOf<ChatModule>;

class GameChatModuleTest : public ChatTestOf<GameChatModule> {
protected:
    // A client logged in as `account` that entered the world with `character`.
    Client& Enter(const std::string& account, const std::string& character) {
        Client& client = LogIn(account);
        chat->SelectCharacter(client.serverEnd, character);
        return client;
    }
    // Account and character share the name, so a single string serves for requests and for the
    // inbox.
    Client& Enter(const std::string& name) { return Enter(name, name); }
};

using Notice = std::pair<std::int16_t, std::vector<std::string>>;

TEST_F(ChatModuleTest, ChannelsAnnounceMembersAndKeepTheirFirstName) {
    Client& bob = LogIn("Bob");
    Client& kim = LogIn("Kim");
    EXPECT_EQ(bob.Request(KelOpCodes::JoinChannel, "Global").status, ResponseStatus::Success);
    EXPECT_EQ(kim.Request(KelOpCodes::JoinChannel, "global").status, ResponseStatus::Success);
    // Names match without case, so this is a second join of the channel Kim has just entered, and
    // it is refused instead of passing as a success.
    EXPECT_EQ(kim.Request(KelOpCodes::JoinChannel, "GLOBAL").Text(), "Failed to join a channel");

    // The joiner hears nothing of its own join; the name is the one first asked for.
    PumpAll();
    // Exact equality also shows that Kim's refused second join was not announced, and that the
    // notice says "Global" although she asked for "global".
    EXPECT_EQ(inboxes["Bob"].notices, (std::vector<Notice>{{KelOpCodes::UserJoinedChannel, {"Global", "Kim"}}}));
    EXPECT_TRUE(inboxes["Kim"].notices.empty());
    EXPECT_EQ(List(bob.Request(KelOpCodes::GetUsersInChannel, "gLoBaL")), (std::vector<std::string>{"Bob", "Kim"}));
    // This request needs no argument, so an empty byte payload is sent in place of a channel name.
    EXPECT_EQ(List(kim.Request(KelOpCodes::GetCurrentChannels, std::vector<std::uint8_t>{})),
              (std::vector<std::string>{"Global"}));

    // A channel message reaches every member, the sender included, stamped with the
    // sender's chat name whatever the client wrote there.
    EXPECT_EQ(Send(kim, ChatMessagePacket::ChannelMessage, "GLOBAL", "안녕", "Bob").status, ResponseStatus::Success);
    PumpAll();
    for (const char* name : {"Bob", "Kim"}) {
        ASSERT_EQ(inboxes[name].messages.size(), 1u) << name;
        EXPECT_EQ(inboxes[name].messages[0].Sender, "Kim");
        EXPECT_EQ(inboxes[name].messages[0].Receiver, "Global");
        EXPECT_EQ(inboxes[name].messages[0].Message, "안녕");
    }

    // Leaving is announced to the rest; a user who is not a member leaves silently.
    EXPECT_EQ(kim.Request(KelOpCodes::LeaveChannel, "Global").status, ResponseStatus::Success);
    // The second leave still succeeds because Bob keeps the channel alive; a name with no channel
    // behind it fails, as "Nowhere" does below.
    EXPECT_EQ(kim.Request(KelOpCodes::LeaveChannel, "Global").status, ResponseStatus::Success);
    PumpAll();
    EXPECT_EQ(inboxes["Bob"].notices.back(), (Notice{KelOpCodes::UserLeftChannel, {"Global", "Kim"}}));
    // One join and one leave make two; the repeated leave added nothing.
    EXPECT_EQ(inboxes["Bob"].notices.size(), 2u);
    EXPECT_EQ(kim.Request(KelOpCodes::LeaveChannel, "Nowhere").Text(), "This channel does not exist");
    EXPECT_EQ(Send(kim, ChatMessagePacket::ChannelMessage, "Global", "hi").Text(),
              "You're not in the 'Global' channel");
}

TEST_F(ChatModuleTest, DefaultChannelFollowsJoinsLeavesAndRequests) {
    Client& bob = LogIn("Bob");
    // An empty receiver means the sender's default channel, and before any join there is none.
    EXPECT_EQ(Send(bob, ChatMessagePacket::ChannelMessage, "", "hi").Text(),
              "No channel is set to be your local channel");
    bob.Request(KelOpCodes::JoinChannel, "First");
    // A further join leaves the default alone, so "one" still goes to "First".
    bob.Request(KelOpCodes::JoinChannel, "Second");
    Send(bob, ChatMessagePacket::ChannelMessage, "", "one");
    bob.Request(KelOpCodes::LeaveChannel, "First");  // down to one channel: it becomes the default
    Send(bob, ChatMessagePacket::ChannelMessage, "", "two");
    EXPECT_EQ(bob.Request(KelOpCodes::SetDefaultChannel, "Third").status, ResponseStatus::Success);  // joins too
    Send(bob, ChatMessagePacket::ChannelMessage, "", "three");
    std::vector<std::string> receivers;
    // There is no `PumpAll` before this, so the test relies on Bob's own requests to bring in what
    // was pushed to him. As the only member he receives his own channel messages.
    for (const auto& packet : inboxes["Bob"].messages) receivers.push_back(packet.Receiver + ":" + packet.Message);
    // "First" was the default from the first join, "Second" took over when it was the only one
    // left, and "Third" replaced it on request while Bob was still in "Second".
    EXPECT_EQ(receivers, (std::vector<std::string>{"First:one", "Second:two", "Third:three"}));
}

TEST_F(ChatModuleTest, PrivateMessagesFindUsersWithoutCase) {
    Client& bob = LogIn("Bob");
    Client& kim = LogIn("Kim");
    EXPECT_EQ(Send(kim, ChatMessagePacket::PrivateMessage, "BOB", "psst", "Admin").status, ResponseStatus::Success);
    PumpAll();
    ASSERT_EQ(inboxes["Bob"].messages.size(), 1u);
    EXPECT_EQ(inboxes["Bob"].messages[0].Sender, "Kim");
    // Unlike a channel message, a private one is not echoed to its sender.
    EXPECT_TRUE(inboxes["Kim"].messages.empty());
    EXPECT_EQ(Send(bob, ChatMessagePacket::PrivateMessage, "Lee", "?").Text(), "User 'Lee' is not online");
    // Kim is online and the text is short, so the unknown type 7 alone causes the refusal. It has
    // its own status, NotHandled, apart from ordinary failures.
    const Answer unknown = Send(bob, 7, "Kim", "?");
    EXPECT_EQ(unknown.status, ResponseStatus::NotHandled);
    EXPECT_EQ(unknown.Text(), "Invalid message");
    EXPECT_EQ(Send(bob, ChatMessagePacket::PrivateMessage, "Kim", std::string(501, 'a')).Text(), "Message is too long");
}

TEST_F(ChatModuleTest, ChannelNamesAreBoundedAndListsMakeNoChannels) {
    Client& bob = LogIn("Bob");
    // Forbidden words match anywhere in a name and without case: "theADMINs" contains "Admin" and
    // is refused below.
    chat->ForbiddenWordsInChNames = {"", "Admin"};
    // The lengths sit on both sides of each bound: 1 and 26 are refused, 2 and 25 accepted. "가나"
    // shows that names outside ASCII pass.
    const std::map<std::string, ResponseStatus> cases = {
        {"a", ResponseStatus::Failed},
        {"ab", ResponseStatus::Success},
        {std::string(25, 'x'), ResponseStatus::Success},
        {std::string(26, 'x'), ResponseStatus::Failed},
        {"가나", ResponseStatus::Success},
        {"theADMINs", ResponseStatus::Failed},
    };
    // The map runs in key order, not as written, which is harmless because no case depends on
    // another. The three accepted names leave three channels behind for the limit check at the
    // end.
    for (const auto& [name, status] : cases) {
        const Answer answer = bob.Request(KelOpCodes::JoinChannel, name);
        EXPECT_EQ(answer.status, status) << name;
        if (status == ResponseStatus::Failed) {
            EXPECT_EQ(answer.Text(), "This channel is forbidden") << name;
        }
    }
    // Asking for the users of an unknown channel succeeds with an empty list, and the lookup must
    // not create the channel as a side effect.
    EXPECT_TRUE(List(bob.Request(KelOpCodes::GetUsersInChannel, "Empty")).empty());
    EXPECT_EQ(chat->FindChannel("Empty"), nullptr);

    // "Fifth" is a permitted name, so only the count can refuse it: three channels exist and the
    // limit is now 3. The client gets the same text as for a forbidden name.
    chat->MaxChannels = 3;  // three made above
    EXPECT_EQ(bob.Request(KelOpCodes::JoinChannel, "Fifth").Text(), "This channel is forbidden");
}

TEST_F(ChatModuleTest, ChannelsGoWithTheirLastMember) {
    Client& bob = LogIn("Bob");
    Client& kim = LogIn("Kim");
    bob.Request(KelOpCodes::JoinChannel, "Global");
    // Setting a default joins Kim as a full member, which is why the channel survives when Bob,
    // who made it, leaves.
    kim.Request(KelOpCodes::SetDefaultChannel, "Global");
    bob.Request(KelOpCodes::LeaveChannel, "Global");
    ASSERT_NE(chat->FindChannel("Global"), nullptr);
    kim.Request(KelOpCodes::LeaveChannel, "Global");
    EXPECT_EQ(chat->FindChannel("Global"), nullptr);

    // A disconnection leaves every channel, and the empty ones go.
    kim.Request(KelOpCodes::JoinChannel, "Lobby");
    kim.Request(KelOpCodes::JoinChannel, "Trade");
    bob.Request(KelOpCodes::JoinChannel, "Trade");
    // The disconnect event is raised by hand with the peer as its argument. Kim was alone in
    // "Lobby", so it goes; "Trade" stays because Bob is still there.
    kim.serverEnd->Disconnected().Invoke(kim.serverEnd);
    EXPECT_EQ(chat->FindChannel("Lobby"), nullptr);
    EXPECT_EQ(List(bob.Request(KelOpCodes::GetUsersInChannel, "Trade")), (std::vector<std::string>{"Bob"}));
}

TEST_F(ChatModuleTest, RequestsWithoutAChatUserAreRefused) {
    // Connected but never logged in, so no chat user belongs to this peer.
    Client stranger = Connect(*host);
    for (const std::int16_t opCode : {KelOpCodes::JoinChannel, KelOpCodes::LeaveChannel, KelOpCodes::SetDefaultChannel,
                                      KelOpCodes::GetUsersInChannel, KelOpCodes::GetCurrentChannels}) {
        // No "Global" channel exists here, yet the answer is about identity: the chat user is
        // checked before the channel is looked up.
        const Answer answer = stranger.Request(opCode, "Global");
        EXPECT_EQ(answer.status, ResponseStatus::Unauthorized) << opCode;
        EXPECT_EQ(answer.Text(), "Chat cannot identify you") << opCode;
    }
    EXPECT_EQ(Send(stranger, ChatMessagePacket::ChannelMessage, "Global", "hi").status, ResponseStatus::Unauthorized);
}

TEST_F(ChatModuleTest, PickedNamesAreCheckedAgainstUsersAccountsAndGuests) {
    LogIn("Bob");
    // This account exists only in the database and is not logged in, so refusing "OFFLINE"
    // requires a look at stored accounts as well as current chat users.
    database->Add("Offline", "pw", "offline@example.com");
    Client peer = Connect(*host);
    const std::map<std::string, std::string> refused = {
        {"bob", "There's already a user who has the same username"},
        {"OFFLINE", "There's already a user who has the same username"},
        {"guest-7", "There's already a user who has the same username"},
        {"two words", "Username cannot contain whitespaces"},
    };
    for (const auto& [name, text] : refused)
        EXPECT_EQ(peer.Request(KelOpCodes::PickUsername, name).Text(), text) << name;
    EXPECT_EQ(peer.Request(KelOpCodes::PickUsername, "Nick").status, ResponseStatus::Success);
    // A second pick changes nothing; the answer has the status Default and repeats the name
    // already held.
    const Answer again = peer.Request(KelOpCodes::PickUsername, "Other");
    EXPECT_EQ(again.status, ResponseStatus::Default);
    EXPECT_EQ(again.Text(), "You're already identified as: Nick");
    EXPECT_EQ(peer.Request(KelOpCodes::JoinChannel, "Global").status, ResponseStatus::Success);

    // Logging in later replaces the picked name everywhere.
    auto user = std::make_shared<UserExtension>(peer.serverEnd);
    auto account = std::make_shared<mastertest::FakeAccount>();
    account->SetUsername("Lee");
    user->Load(account);
    auth->TriggerLoggedInEvent(user);
    // Chat users are looked up in lower case. The old user is gone from its channel too: Lee
    // starts without the membership that Nick had in "Global".
    EXPECT_FALSE(chat->ChatUsers().contains("nick"));
    EXPECT_TRUE(List(peer.Request(KelOpCodes::GetUsersInChannel, "Global")).empty());
}

TEST_F(ChatModuleTest, AReplacedUsersDisconnectLeavesItsSuccessor) {
    Client& first = LogIn("Bob");
    first.Request(KelOpCodes::JoinChannel, "Global");
    Client& second = LogIn("Bob");  // the same name logs in again on another connection
    // Success shows that the first connection's user was removed from the channel when the name
    // was taken over; a remaining "Bob" would make this a double join.
    EXPECT_EQ(second.Request(KelOpCodes::JoinChannel, "Global").status, ResponseStatus::Success);
    // The old connection ends only after its name has passed to the second. Cleanup by name alone
    // would remove the successor, so the checks below compare the peer behind "bob".
    SocketOf(*host).Drop(first.serverEnd);
    first.serverEnd->Disconnected().Invoke(first.serverEnd);
    ASSERT_TRUE(chat->ChatUsers().contains("bob"));
    EXPECT_EQ(chat->ChatUsers().at("bob")->Peer.lock(), second.serverEnd);
    EXPECT_EQ(List(second.Request(KelOpCodes::GetUsersInChannel, "Global")), (std::vector<std::string>{"Bob"}));

    Client& kim = LogIn("Kim");
    kim.Request(KelOpCodes::JoinChannel, "Global");
    // Now the current holder of the name disconnects, and this time the user is removed and Kim is
    // told.
    second.serverEnd->Disconnected().Invoke(second.serverEnd);
    PumpAll();
    EXPECT_FALSE(chat->ChatUsers().contains("bob"));
    EXPECT_EQ(inboxes["Kim"].notices.back(), (Notice{KelOpCodes::UserLeftChannel, {"Global", "Bob"}}));
}

TEST_F(GameChatModuleTest, ChatUsersAreTheSelectedCharacters) {
    // A log-in alone is no chat user: its account name is nobody's to whisper to.
    Client& bob = LogIn("bobacc");
    EXPECT_EQ(bob.Request(KelOpCodes::JoinChannel, "Global").Text(), "Chat cannot identify you");
    Client& kim = Enter("kimacc", "Kim");
    // The connection refused a moment ago becomes a chat user through the character alone, with no
    // new log-in.
    chat->SelectCharacter(bob.serverEnd, "Arthur");
    ASSERT_EQ(bob.Request(KelOpCodes::JoinChannel, "Global").status, ResponseStatus::Success);
    ASSERT_EQ(kim.Request(KelOpCodes::JoinChannel, "Global").status, ResponseStatus::Success);

    // Senders are characters, whatever the client wrote; private messages address them.
    EXPECT_EQ(Send(kim, ChatMessagePacket::ChannelMessage, "", "hi", "kimacc").status, ResponseStatus::Success);
    EXPECT_EQ(Send(kim, ChatMessagePacket::PrivateMessage, "ARTHUR", "psst").status, ResponseStatus::Success);
    EXPECT_EQ(Send(kim, ChatMessagePacket::PrivateMessage, "bobacc", "?").Text(), "User 'bobacc' is not online");
    PumpAll();
    // The channel message comes first, then the private one. The address "ARTHUR" found the
    // character regardless of case, and the refused message to "bobacc" delivered nothing.
    ASSERT_EQ(inboxes["bobacc"].messages.size(), 2u);
    EXPECT_EQ(inboxes["bobacc"].messages[0].Sender, "Kim");
    EXPECT_EQ(inboxes["bobacc"].messages[1].Sender, "Kim");
    EXPECT_EQ(inboxes["bobacc"].messages[1].Type, ChatMessagePacket::PrivateMessage);
    EXPECT_EQ(List(kim.Request(KelOpCodes::GetUsersInChannel, "Global")), (std::vector<std::string>{"Arthur", "Kim"}));

    // An account named like a character does not take that character's place.
    Client& other = LogIn("Kim");
    EXPECT_EQ(other.Request(KelOpCodes::JoinChannel, "Global").Text(), "Chat cannot identify you");
    EXPECT_EQ(chat->ChatUsers().at("kim")->Peer.lock(), kim.serverEnd);

    // Another character of the same account starts afresh: the old one leaves, announced.
    chat->SelectCharacter(bob.serverEnd, "Arthur");
    EXPECT_EQ(List(bob.Request(KelOpCodes::GetCurrentChannels, std::vector<std::uint8_t>{})),
              (std::vector<std::string>{"Global"}))
        << "the same character keeps its channels";
    chat->SelectCharacter(bob.serverEnd, "Merlin");
    EXPECT_TRUE(List(bob.Request(KelOpCodes::GetCurrentChannels, std::vector<std::uint8_t>{})).empty());
    EXPECT_FALSE(chat->ChatUsers().contains("arthur"));
    PumpAll();
    EXPECT_EQ(inboxes["kimacc"].notices.back(), (Notice{KelOpCodes::UserLeftChannel, {"Global", "Arthur"}}));
}

TEST_F(GameChatModuleTest, GuildChannelsAdmitOnlyMembersAndNamesAreNotPicked) {
    auto guilds = std::make_shared<FakeGuilds>();
    guilds->members["용사들"] = {"Bob"};
    // The accessor is registered on the global server object, not on this test's host, so it is
    // cleared again at the end to keep these guilds out of later tests.
    Kel::Server().DbAccessors.SetAccessor<IGuildChannels>(guilds);
    chat->ForbiddenWordsInChNames = {"gm"};
    Client& bob = Enter("Bob");
    Client& kim = Enter("Kim");
    EXPECT_EQ(bob.Request(KelOpCodes::JoinChannel, "용사들").status, ResponseStatus::Success);
    EXPECT_EQ(kim.Request(KelOpCodes::JoinChannel, "용사들").Text(), "This channel is forbidden");
    // Setting a default can join a channel, so it has to pass the same guild check as a plain
    // join.
    EXPECT_EQ(kim.Request(KelOpCodes::SetDefaultChannel, "용사들").Text(), "This channel is forbidden");
    EXPECT_EQ(Send(kim, ChatMessagePacket::ChannelMessage, "용사들", "let me in").Text(),
              "You're not in the '용사들' channel");
    // The name contains the listed word "gm" and is still accepted, so this variant does not apply
    // the word list. No guild has this name, so Kim may enter.
    EXPECT_EQ(kim.Request(KelOpCodes::JoinChannel, "gm-lounge").status, ResponseStatus::Success);
    // "Nick" is free and well formed; picking is refused as such here, whatever the name.
    EXPECT_EQ(Connect(*host).Request(KelOpCodes::PickUsername, "Nick").Text(), "Username picking is disabled");
    Kel::Server().DbAccessors.SetAccessor<IGuildChannels>(nullptr);
}

TEST_F(GameChatModuleTest, OneUserCannotFillTheMasterWithChannels) {
    auto guilds = std::make_shared<FakeGuilds>();
    guilds->members["새길드"] = {"Bob"};
    Kel::Server().DbAccessors.SetAccessor<IGuildChannels>(guilds);
    Client& guest = Enter("guest-1");
    Client& bob = Enter("Bob");

    // A refused guild-channel join makes no channel.
    EXPECT_EQ(guest.Request(KelOpCodes::JoinChannel, "새길드").Text(), "This channel is forbidden");
    // The membership answer must come before the channel is made, otherwise refused attempts would
    // pile up empty channels.
    EXPECT_EQ(chat->FindChannel("새길드"), nullptr);

    std::vector<std::string> answers;
    // Names 0 to 19 fill the guest's twenty places, and 20 to 24 are refused.
    for (int i = 0; i < 25; ++i) {
        const Answer answer = guest.Request(KelOpCodes::JoinChannel, "made-up-" + std::to_string(i));
        answers.push_back(answer.status == ResponseStatus::Success ? "ok" : answer.Text());
    }
    std::vector<std::string> expected(20, "ok");
    // Growing from 20 to 25 keeps the "ok" entries and appends five refusals.
    expected.resize(25, "You can't be in more than 20 channels");
    EXPECT_EQ(answers, expected);
    // The limit also covers joining by way of a default, so this is no way around it.
    EXPECT_EQ(guest.Request(KelOpCodes::SetDefaultChannel, "made-up-99").Text(),
              "You can't be in more than 20 channels");
    EXPECT_EQ(chat->FindChannel("made-up-20"), nullptr);
    // A channel the guest is in already is no new one.
    EXPECT_EQ(guest.Request(KelOpCodes::SetDefaultChannel, "made-up-3").status, ResponseStatus::Success);

    // A new guild's channel is still made; leaving one frees a place.
    EXPECT_EQ(bob.Request(KelOpCodes::JoinChannel, "새길드").status, ResponseStatus::Success);
    ASSERT_NE(chat->FindChannel("새길드"), nullptr);
    guest.Request(KelOpCodes::LeaveChannel, "made-up-0");
    // The same name was refused in the loop; after leaving "made-up-0" the guest is in 19 channels
    // and it fits.
    EXPECT_EQ(guest.Request(KelOpCodes::JoinChannel, "made-up-20").status, ResponseStatus::Success);
    Kel::Server().DbAccessors.SetAccessor<IGuildChannels>(nullptr);
}

}  // namespace
}  // namespace zarvo
