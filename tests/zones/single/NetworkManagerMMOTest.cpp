// The single server in this process over real sockets and a real SQLite file: clients of
// the engine's layer send the path's messages and are judged by the answers they get and
// by whether the server closes them. Login refusals close the connection, the character
// requests' refusals keep it; the limits run on the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "persistence/CharacterStore.hpp"
#include "persistence/Database.hpp"
#include "persistence/DatabaseWorker.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/persistence/StoreMainLoop.hpp"
#include "world/content/GameConfig.hpp"
#include "zones/mapserver/GameMapNetworkManager.hpp"
#include "zones/single/NetworkManagerMMO.hpp"

namespace zarvo::test {
namespace {

using namespace single;

// One client of the game port, with what the server told it.
struct Peer {
    engine::net::NetworkClient net;
    std::vector<ErrorMsg> errors;
    std::vector<CharactersAvailableMsg> lists;
    // Set by the Disconnected event and not cleared again, so a test can look at it long after the
    // server closed the connection.
    bool closed = false;

    // The handlers capture this, so a Peer has to stay at one address. The fixture keeps each one
    // in a unique_ptr: when the vector grows, the pointers move and the peers do not, which also
    // keeps the references returned by Connect and Login valid.
    Peer() {
        net.Handlers().Register(ErrorMsg::MsgId, [this](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
            errors.push_back(*ReadMessage<ErrorMsg>(p));
        });
        net.Handlers().Register(CharactersAvailableMsg::MsgId,
                                [this](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                                    lists.push_back(*ReadMessage<CharactersAvailableMsg>(p));
                                });
        net.Disconnected.Subscribe([this](engine::net::NetworkConnection&) { closed = true; });
    }
    template <class M>
    void Send(const M& message) {
        // A fatal assertion leaves just this function. The calling test goes on and fails later,
        // when the answer it waits for does not come.
        ASSERT_NE(net.Connection(), nullptr);
        SendMessage(*net.Connection(), message);
    }
    // Reads the newest list, because the server answers a create or delete with a complete new
    // one. The positions matter: the index in a select or delete request counts along this order.
    // Without a list the result is empty.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        if (!lists.empty())
            for (const auto& c : lists.back().characters) names.push_back(c.name);
        return names;
    }
};

class NetworkManagerMMOTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The database is reached through static calls, so its state would outlive one fixture. It
        // is reset before the file is opened and again at the end of TearDown.
        Database::ResetForTests();
        Database::OpenAt(folder.Path() / "Database.sqlite");
        // The worker hands its results to this loop, and they run when Until calls loop.Run().
        // Without that call no answer that depends on the database would reach a client.
        worker = std::make_shared<DatabaseWorker>(loop.HandOver());
        store = std::make_shared<CharacterStore>(worker);
        engine::GameObject::Create("GameConfig").AddComponent<GameConfig>().spawningTemplates = {"Warrior", "Archer",
                                                                                                 "Slime"};
        engine::GameObject& holder = engine::GameObject::Create("NetworkManager");
        // Both managers sit on one object. The tests start and stop through server, but read the
        // socket's state and port through map.
        map = &holder.AddComponent<GameMapNetworkManager>();
        server = &holder.AddComponent<NetworkManagerMMO>();
        // With port 0 the operating system chooses, so Connect has to ask the running server for
        // the real number. Test programs can then run side by side without fighting over a port.
        server->networkPort = 0;  // a free one
        server->UseStore(store);
        server->StartServer();
        // A fatal failure in SetUp keeps the test body from running, so the tests and helpers use
        // map->Server() without checking it again.
        ASSERT_NE(map->Server(), nullptr);
        ASSERT_TRUE(map->Server()->IsActive());
    }
    void TearDown() override {
        // The order goes from the users to what they use: clients, server, worker, engine,
        // database. StopServer comes before the engine's own teardown because server is a plain
        // pointer to a component, and the worker stops before the database under it is reset.
        peers.clear();
        server->StopServer();
        worker->Stop();
        EngineTest::TearDown();
        Database::ResetForTests();
    }

    // Frames until `done`, the database's answers run between them: a bound of real time
    // that only a broken server reaches.
    bool Until(const std::function<bool()>& done) {
        // The deadline uses the real steady clock and not the test's manual one, which stands
        // still while this loop waits.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Each peer is updated, not just the one that done looks at, so that a waiting first
            // client also notices messages and closes while a second one logs in.
            for (auto& peer : peers) peer->net.Update(1);
            // The frame advances by zero seconds, so waiting for the network does not use up the
            // login limits' windows. Time passes for them when a test calls clock->Advance.
            Frames(1, 0.0);
            // The jobs queued by the frame finish first and then their results run. The other way
            // round, each database answer would wait for the next round of the loop.
            worker->WaitIdle();
            loop.Run();
        }
        return true;
    }
    Peer& Connect() {
        peers.push_back(std::make_unique<Peer>());
        Peer& peer = *peers.back();
        // The ASSERT macros need a function that returns void, so the helpers that return a value
        // report with EXPECT and carry on.
        EXPECT_TRUE(peer.net.Connect("127.0.0.1", map->Server()->Port()));
        EXPECT_TRUE(Until([&] { return peer.net.IsConnected(); }));
        return peer;
    }
    // A connected client that sent its login; waits for the list or a refusal.
    Peer& Login(const std::string& account, const std::string& password = "pw",
                std::string version = engine::Application::Version()) {
        // The peer is new and both vectors start empty, so the first answer of either kind ends
        // the wait. Login succeeds as a helper in both cases; the caller has to check whether a
        // list or an error came.
        Peer& peer = Connect();
        peer.Send(LoginMsg{account, password, std::move(version)});
        EXPECT_TRUE(Until([&] { return !peer.lists.empty() || !peer.errors.empty(); })) << account;
        return peer;
    }
    // The refusal the peer gets next, after what it was told so far.
    std::string Refusal(Peer& peer, std::size_t before, bool disconnects) {
        // The count taken before the request picks out its answer: with two errors already
        // received, before is 2 and the third error, errors[2], is returned. When a disconnect is
        // expected, the wait also covers the close, which may arrive after the message.
        EXPECT_TRUE(Until([&] { return peer.errors.size() > before && (!disconnects || peer.closed); }));
        // After a timeout there is no such element to read. The placeholder text makes the
        // caller's comparison fail with a readable message.
        if (peer.errors.size() <= before) return "(none)";
        EXPECT_EQ(peer.errors[before].causesDisconnect, disconnects) << peer.errors[before].text;
        return peer.errors[before].text;
    }
    bool Logged(std::string_view part) const {
        for (const LoggedEntry& e : logs.Entries())
            if (e.message.find(part) != std::string::npos) return true;
        return false;
    }

    // Members are destroyed from the last to the first, so the store and the worker are gone
    // before the temporary folder that holds their database file, and the log capture lasts
    // longest.
    LogCapture logs;
    engine::sql::test::TempFolder folder;
    StoreMainLoop loop;
    std::shared_ptr<DatabaseWorker> worker;
    std::shared_ptr<CharacterStore> store;
    GameMapNetworkManager* map = nullptr;
    NetworkManagerMMO* server = nullptr;
    std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(NetworkManagerMMOTest, LoginRefusalsAreSentWithTheDisconnectFlagAndTheServerCloses) {
    // IsValidAccount creates the row for a name it does not know yet, so these two calls make the
    // accounts and fix their passwords.
    ASSERT_TRUE(Database::IsValidAccount("ann", "right"));
    ASSERT_TRUE(Database::IsValidAccount("banned", "pw"));
    Database::ExecuteNonQuery("UPDATE accounts SET banned=1 WHERE name='banned'");
    struct Case {
        std::string account, password, version, refusal;
    };
    const std::string own = engine::Application::Version();
    // Each case shows which check wins. The first has the right password but an old version; the
    // second breaks both the name and the version rule and gets the name's answer. A banned
    // account gets the same text as a wrong password.
    const std::vector<Case> cases{
        {"ann", "right", own + "-old", "outdated version"},
        {"an n", "right", own + "-old", "account name not allowed"},  // the name is tested first
        {"abcdefghijklmnopq", "right", own, "account name not allowed"},
        {"ann", "wrong", own, "invalid account"},
        {"banned", "pw", own, "invalid account"},
    };
    // Each case logs in on a new connection, so its refusal is error 0. At most four failures can
    // have been counted before the fifth case, which stays below the limit of five, so "too many
    // attempts" cannot hide the expected texts.
    for (const Case& c : cases) {
        Peer& peer = Login(c.account, c.password, c.version);
        EXPECT_EQ(Refusal(peer, 0, true), c.refusal) << c.account << " " << c.version;
        EXPECT_TRUE(peer.lists.empty()) << c.account;
    }
}

TEST_F(NetworkManagerMMOTest, AFirstLoginCreatesTheAccountRowAndListsNoCharacters) {
    Peer& peer = Login("newbie", "6D5C954E8ADBF0C50B0CE842BC2A285A3966688C");
    ASSERT_EQ(peer.lists.size(), 1u);
    EXPECT_TRUE(peer.lists[0].characters.empty());
    EXPECT_TRUE(peer.errors.empty());
    const auto rows = Database::ExecuteReader("SELECT password, banned FROM accounts WHERE name='newbie'");
    ASSERT_EQ(rows.size(), 1u);
    const std::string stored = rows[0].Text(0);
    EXPECT_TRUE(stored.starts_with("1000:")) << stored;
    EXPECT_EQ(std::count(stored.begin(), stored.end(), ':'), 2) << stored;
    EXPECT_EQ(stored.find("6D5C954E"), std::string::npos) << "the digest is hashed again, not stored";
    EXPECT_EQ(rows[0].Int64(1), 0);
    // A login alone leaves account_info without a row; it writes to accounts.
    EXPECT_EQ(Database::ExecuteScalar("SELECT COUNT(*) FROM account_info").AsInt64(), 0);
}

TEST_F(NetworkManagerMMOTest, AnAccountLogsInOnceAndASecondLoginOfTheSameConnectionChangesNothing) {
    Peer& first = Login("ann");
    ASSERT_EQ(first.lists.size(), 1u);
    // The first client is still connected in the lobby, and that is what makes the account taken.
    // The second connection is refused and closed.
    Peer& second = Login("ann");
    EXPECT_EQ(Refusal(second, 0, true), "already logged in");

    // Here the connection already belongs to ann, so the same text comes back without a close,
    // unlike the refusal above.
    first.Send(LoginMsg{"bob", "pw", engine::Application::Version()});
    EXPECT_EQ(Refusal(first, 0, false), "already logged in");
    // Creating a character proves that the lobby entry survived the refused login. The first list
    // came with the login, so the answer to this request makes two.
    first.Send(CharacterCreateMsg{"Hero", 0});
    ASSERT_TRUE(Until([&] { return first.lists.size() == 2; })) << "still in the lobby as ann";
    EXPECT_EQ(first.Names(), std::vector<std::string>{"Hero"});
    EXPECT_FALSE(first.closed);
    // The refusal comes before the account step, so no row was made for bob.
    EXPECT_EQ(Database::ExecuteScalar("SELECT COUNT(*) FROM accounts WHERE name='bob'").AsInt64(), 0);
}

TEST_F(NetworkManagerMMOTest, FailedLoginsAndNewAccountsAreLimited) {
    ASSERT_TRUE(Database::IsValidAccount("ann", "right"));
    // Each round is a new connection, since a refused login is closed. The five failures fill the
    // one-minute window for this address and for the account.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Refusal(Login("ann", "wrong"), 0, true), "invalid account") << i;
    EXPECT_EQ(Refusal(Login("ann", "right"), 0, true), "too many attempts") << "the right password waits too";
    // 61 seconds move all five failures out of the minute, and the right password works again.
    clock->Advance(61);
    EXPECT_EQ(Login("ann", "right").lists.size(), 1u);

    // This address made one account above (none: ann was made by the test); three an hour.
    for (const char* name : {"n1", "n2", "n3"}) EXPECT_EQ(Login(name).lists.size(), 1u) << name;
    // The three accounts above use up the hour's allowance. The fourth gets the same text as a
    // wrong password, and the query below shows that no row was written.
    EXPECT_EQ(Refusal(Login("n4"), 0, true), "invalid account");
    EXPECT_EQ(Database::ExecuteScalar("SELECT COUNT(*) FROM accounts WHERE name='n4'").AsInt64(), 0);
    clock->Advance(3601);
    EXPECT_EQ(Login("n4").lists.size(), 1u);
}

TEST_F(NetworkManagerMMOTest, CharacterRequestsNeedTheLobbyAndTheirRefusalsKeepTheConnection) {
    // This client connects without a login, so it has no lobby entry. The three errors are
    // compared by position, in the order in which the requests were sent.
    Peer& stranger = Connect();
    stranger.Send(CharacterCreateMsg{"Hero", 0});
    stranger.Send(CharacterDeleteMsg{0});
    stranger.Send(AddPlayerRequest{0, {0}});
    ASSERT_TRUE(Until([&] { return stranger.errors.size() == 3; }));
    EXPECT_EQ(stranger.errors[0].text, "CharacterCreate: not in lobby");
    EXPECT_EQ(stranger.errors[1].text, "CharacterDelete: not in lobby");
    EXPECT_EQ(stranger.errors[2].text, "AddPlayer: not in lobby");

    Peer& ann = Login("ann");
    struct Case {
        CharacterCreateMsg create;
        std::string refusal;  // empty: created
    };
    // The cases build on each other and must keep their order. "ABC" is refused because "abc" was
    // created just before it, so names are compared without regard to case and the different class
    // does not help. "abc", "용사단", "Knight7" and "Fourth" make four characters, which is why
    // "Fifth" meets the limit.
    const std::vector<Case> cases{
        {{"abcdefghijklmnopq", 0}, "character name not allowed"},
        {{"ab", 0}, "character name not allowed"},
        {{"my hero", 0}, "character name not allowed"},
        {{"abc", 99}, "character invalid class"},
        {{"abc", -1}, "character invalid class"},
        {{"abc", 0}, ""},
        {{"ABC", 1}, "name already exists"},
        {{"용사단", 1}, ""},
        {{"Knight7", 0}, ""},
        {{"Fourth", 0}, ""},
        {{"Fifth", 0}, "character limit reached"},
    };
    for (const Case& c : cases) {
        // Both counts are taken before the request is sent, so an older list or error cannot pass
        // for its answer.
        const std::size_t errors = ann.errors.size(), lists = ann.lists.size();
        ann.Send(c.create);
        if (c.refusal.empty()) {
            EXPECT_TRUE(Until([&] { return ann.lists.size() > lists; })) << c.create.name;
        } else {
            EXPECT_EQ(Refusal(ann, errors, false), c.refusal) << c.create.name;
        }
    }
    EXPECT_EQ(ann.Names(), (std::vector<std::string>{"abc", "용사단", "Knight7", "Fourth"}));

    // Four characters have the indexes 0 to 3, so -1 and 4 are the nearest values outside on
    // either side. Each round produces two refusals, and the second is looked up at errors + 1.
    for (const std::int32_t index : {-1, 4}) {
        const std::size_t errors = ann.errors.size();
        ann.Send(AddPlayerRequest{0, {index}});
        EXPECT_EQ(Refusal(ann, errors, false), "invalid character index") << index;
        ann.Send(CharacterDeleteMsg{index});
        EXPECT_EQ(Refusal(ann, errors + 1, false), "invalid character index") << index;
    }
    const std::size_t lists = ann.lists.size();
    // Index 1 is the second name, "용사단". The later ones keep their order and move up, so "Knight7"
    // goes from index 2 to 1, and a client must use the new list for its next request.
    ann.Send(CharacterDeleteMsg{1});
    ASSERT_TRUE(Until([&] { return ann.lists.size() > lists; }));
    EXPECT_EQ(ann.Names(), (std::vector<std::string>{"abc", "Knight7", "Fourth"}));
    EXPECT_FALSE(ann.closed);
    EXPECT_FALSE(stranger.closed);
}

TEST_F(NetworkManagerMMOTest, ClientTextsAreEscapedInTheLog) {
    // The name holds a real line break followed by text in the form of a log entry. If it were
    // logged as it came, it would look like a second entry reporting a successful login.
    Peer& peer = Login("evil\n[Info | Logs] login successful: ann");
    EXPECT_EQ(Refusal(peer, 0, true), "account name not allowed");
    // The doubled backslash in this literal stands for a backslash and the letter n, two visible
    // characters in the logged text.
    EXPECT_TRUE(Logged("account name not allowed: evil\\n[Info | Logs] login successful: ann"));
    for (const LoggedEntry& e : logs.Entries()) EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
}

}  // namespace
}  // namespace zarvo::test
