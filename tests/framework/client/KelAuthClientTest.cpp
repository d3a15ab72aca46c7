/*
 * Drives the auth client, its key exchange and the game server's account query against a fake
 * master over an in-process socket, where messages move only when a test pumps. A log in first
 * needs an AES key: a key pair comes from an injected generator, the public key goes to the
 * master, and the key it answers with encrypts the credentials. The fixture shares one socket
 * between the master, the security object and the auth client, and can hold key pairs back to stop
 * that exchange midway. The socket must be open before a request, and after a reconnection the
 * master has to be attached again. The last tests cover handler registration and the hub's shared
 * connection.
 */
#include "framework/client/KelAuthClient.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/crypto/RsaKey.hpp"
#include "framework/client/KelAuthServer.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/loop/STimer.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/FakeMaster.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using test::FakeClientSocket;
using test::FakeMaster;
using test::LoopbackPeer;

// One key pair for the whole test binary: making one takes a good part of a second.
KelSecurity::KeyPair TestKeyPair() {
    // Initialized on first use and shared from then on. Two generations in one test therefore
    // yield the same key, so tests count calls to the generator instead of comparing keys.
    static const KelSecurity::KeyPair key = [] {
        auto generated = engine::crypto::RsaKey::Generate(2048);
        return std::make_shared<const engine::crypto::RsaKey>(std::move(*generated));
    }();
    return key;
}

// The called flag separates a request still waiting from one that was refused. The account is
// filled by log-in callbacks only.
struct Outcome {
    bool called = false;
    bool success = false;
    std::shared_ptr<const AccountInfoPacket> account;
    std::optional<std::string> error;
};

class AuthClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        STimer::ResetForTests();
        // Attaches to the remote end of the current connection. A test that reconnects has to
        // attach again, or nobody answers on the new one.
        master.Attach(*socket->Remote());
    }
    void TearDown() override { STimer::ResetForTests(); }

    // Key pairs are handed over at once, or held until ReleaseKeyPairs when deferred.
    KelSecurity::KeyPairGenerator Generator() {
        return [this](int bits, std::function<void(KelSecurity::KeyPair)> done) {
            EXPECT_EQ(bits, 2048);
            // Counted before the deferral check, so a pair that is still held back counts as
            // generated.
            ++generated;
            if (deferKeyPairs) {
                heldKeyPairs.push_back(std::move(done));
            } else {
                // Runs inside the caller's request, so without deferral the exchange goes on
                // before that request returns.
                done(TestKeyPair());
            }
        };
    }
    void ReleaseKeyPairs() {
        // The list is moved out first, so a callback that asks for another key pair can append to
        // the member without disturbing the loop. The clear gives the moved-from vector a definite
        // state.
        auto held = std::move(heldKeyPairs);
        heldKeyPairs.clear();
        for (auto& done : held) done(TestKeyPair());
    }

    KelAuthClient::LoginCallback OnLogin(Outcome& outcome) {
        return [this, &outcome](const std::shared_ptr<const AccountInfoPacket>& account,
                                const std::optional<std::string>& error) {
            // Replaces the whole outcome, so one that is used for a second request keeps nothing
            // from the first. Success is read from the presence of an account.
            outcome = {true, account != nullptr, account, error};
            events.push_back("callback");
        };
    }
    SuccessCallback OnDone(Outcome& outcome) {
        return [this, &outcome](bool success, const std::optional<std::string>& error) {
            outcome = {true, success, nullptr, error};
            events.push_back("callback");
        };
    }
    // Counts the frames of the current peer, so the count starts again after a reconnection. The
    // cast relies on the fake socket handing out LoopbackPeer objects.
    std::size_t SentFrames() const { return static_cast<LoopbackPeer&>(*socket->Peer()).sentFrames.size(); }

    void OpenAndLogIn() {
        socket->Open();
        Outcome outcome;
        auth.LogIn("kim", "비밀번호", OnLogin(outcome));
        // Must complete the log in before this helper returns, because the callback holds a
        // reference to the local outcome.
        socket->Pump();
        // A fatal check in a helper ends the helper and marks the test as failed, but the calling
        // test goes on.
        ASSERT_TRUE(outcome.success) << outcome.error.value_or("");
    }

    test::LogCapture logs;
    // The order of these members matters: security and auth are built from the socket, so it has
    // to come before them. The generator and the auth client's accessor capture this and reach the
    // other members only when called.
    std::shared_ptr<FakeClientSocket> socket = std::make_shared<FakeClientSocket>();
    FakeMaster master;
    int generated = 0;
    bool deferKeyPairs = false;
    std::vector<std::function<void(KelSecurity::KeyPair)>> heldKeyPairs;
    KelSecurity security{socket, Generator()};
    KelAuthClient auth{socket, [this]() -> KelSecurity& { return security; }};
    std::vector<std::string> events;
};

// Runs every kind of request through one table on a socket that was never opened. Each must call
// back at once with the same text, since nothing is pumped.
TEST_F(AuthClientTest, EveryRequestIsRefusedWithoutAConnection) {
    const PasswordChangeData change{"kim@example.com", "AB12", "new-password"};
    const std::vector<std::pair<const char*, std::function<void(Outcome&)>>> requests = {
        {"LogIn", [&](Outcome& o) { auth.LogIn("kim", "pw", OnLogin(o)); }},
        {"LogInAsGuest", [&](Outcome& o) { auth.LogInAsGuest(OnLogin(o)); }},
        {"LogIn(data)",
         [&](Outcome& o) {
             auth.LogIn(StringDictionary{{"token", "t"}}, OnLogin(o));
         }},
        {"Register",
         [&](Outcome& o) {
             auth.Register({{"username", "kim"}}, OnDone(o));
         }},
        {"ConfirmEmail", [&](Outcome& o) { auth.ConfirmEmail("123456", OnDone(o)); }},
        {"RequestEmailConfirmationCode", [&](Outcome& o) { auth.RequestEmailConfirmationCode(OnDone(o)); }},
        {"RequestPasswordReset", [&](Outcome& o) { auth.RequestPasswordReset("kim@example.com", OnDone(o)); }},
        {"ChangePassword", [&](Outcome& o) { auth.ChangePassword(change, OnDone(o)); }},
    };
    for (const auto& [name, request] : requests) {
        Outcome outcome;
        request(outcome);
        EXPECT_TRUE(outcome.called) << name;
        EXPECT_FALSE(outcome.success) << name;
        EXPECT_EQ(outcome.error, "Not connected to server") << name;
        // A refused log in must not leave the client marked as busy, which would block later
        // registrations.
        EXPECT_FALSE(auth.IsLoggingIn()) << name;
    }
    Outcome outcome;
    // An explicit null as the last argument is refused in the same way as leaving it out.
    auth.LogIn("kim", "pw", OnLogin(outcome), nullptr);
    EXPECT_EQ(outcome.error, "Not connected to server");
    EXPECT_EQ(SentFrames(), 0u);
    // The refusal comes before any key work: no pair was requested, and no frame was sent.
    EXPECT_EQ(generated, 0);
}

TEST_F(AuthClientTest, RegistrationIsRefusedWhileLoggingInAndWhenLoggedIn) {
    socket->Open();
    // Holding the key pair back keeps the log in unfinished for as long as the test needs, so the
    // first registration meets it midway.
    deferKeyPairs = true;
    Outcome login;
    auth.LogIn("kim", "pw", OnLogin(login));
    EXPECT_TRUE(auth.IsLoggingIn());

    Outcome first;
    auth.Register({{"username", "lee"}, {"password", "pw"}, {"email", "lee@example.com"}}, OnDone(first));
    EXPECT_EQ(first.error, "Log in is already in progress");

    // Releasing lets the public key go out. The pump then carries the key exchange and the
    // encrypted log in through to the callback.
    ReleaseKeyPairs();
    socket->Pump();
    ASSERT_TRUE(login.success);
    EXPECT_FALSE(auth.IsLoggingIn());

    Outcome second;
    auth.Register({{"username", "lee"}, {"password", "pw"}, {"email", "lee@example.com"}}, OnDone(second));
    EXPECT_EQ(second.error, "Already logged in");
    // Gives a registration sent by mistake the chance to arrive. Without this pump the empty list
    // below would prove nothing.
    socket->Pump();
    EXPECT_TRUE(master.registrations.empty());
}

TEST_F(AuthClientTest, EmailRequestsNeedALogIn) {
    socket->Open();
    Outcome confirm, code;
    auth.ConfirmEmail("123456", OnDone(confirm));
    auth.RequestEmailConfirmationCode(OnDone(code));
    EXPECT_EQ(confirm.error, "You're not logged in");
    EXPECT_EQ(code.error, "You're not logged in");
    // Both requests were refused locally, before anything was sent.
    EXPECT_EQ(SentFrames(), 0u);

    OpenAndLogIn();
    // The same outcomes are used again. Each callback overwrites its outcome completely, so the
    // earlier refusal texts do not linger.
    auth.ConfirmEmail("123456", OnDone(confirm));
    auth.RequestEmailConfirmationCode(OnDone(code));
    socket->Pump();
    EXPECT_TRUE(confirm.success);
    EXPECT_TRUE(code.success);
    // The confirmation code arrives as plain text, and the request for a new code adds no text of
    // its own.
    EXPECT_EQ(master.plainTexts, std::vector<std::string>{"123456"});
}

// Follows one log in from end to end: the public key on the wire, the credentials the master
// decrypted, the client's state, the order of events and the reuse of the key.
TEST_F(AuthClientTest, KeyExchangeThenEncryptedLogIn) {
    socket->Open();
    auth.LoggedIn.Subscribe([this] { events.push_back("LoggedIn"); });
    Outcome outcome;
    auth.LogIn("kim", "비밀번호", OnLogin(outcome));
    EXPECT_TRUE(auth.IsLoggingIn());
    socket->Pump();

    // The public key travelled as XML that the master's reader takes.
    ASSERT_EQ(master.keyRequests, 1);
    const std::string& xml = master.publicKeys[0];
    // A missing <RSAParameters> fails here as well, since find then returns npos, which is less
    // than nothing.
    EXPECT_LT(xml.find("<RSAParameters>"), xml.find("<Modulus>"));
    EXPECT_LT(xml.find("</Modulus>"), xml.find("<Exponent>"));
    // <D> and <P> are private parts of an RSA key in this XML form and must never leave the
    // client.
    EXPECT_EQ(xml.find("<D>"), std::string::npos);
    EXPECT_EQ(xml.find("<P>"), std::string::npos);
    const auto read = engine::crypto::RsaKey::FromPublicXml(master.publicKeys[0]);
    ASSERT_TRUE(read.has_value());
    // Reading the XML back and comparing the numbers shows that the encoding lost nothing on the
    // way.
    EXPECT_EQ(read->PublicParameters().modulus, TestKeyPair()->PublicParameters().modulus);
    EXPECT_EQ(read->PublicParameters().exponent, TestKeyPair()->PublicParameters().exponent);

    ASSERT_EQ(master.logIns.size(), 1u);
    EXPECT_EQ(master.logIns[0], (StringDictionary{{"username", "kim"}, {"password", "비밀번호"}}));
    ASSERT_TRUE(outcome.success);
    EXPECT_EQ(outcome.account->Username, "kim");
    EXPECT_TRUE(auth.IsLoggedIn());
    EXPECT_FALSE(auth.IsLoggingIn());
    EXPECT_EQ(auth.AccountInfo()->Properties, (StringDictionary{{"level", "7"}}));
    // The caller's own callback runs before the event, so LoggedIn subscribers come second.
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "LoggedIn"}));

    // The key is known now: handed over at once, without a message.
    const std::size_t sent = SentFrames();
    std::optional<std::string> key;
    // No pump follows, so the callback must have run inside this call for the check below to hold.
    // The frame count and the generator count then show that the stored key was used.
    security.GetAesKey([&](const std::optional<std::string>& k) { key = k; }, socket);
    EXPECT_EQ(key, master.keyText);
    EXPECT_EQ(SentFrames(), sent);
    EXPECT_EQ(generated, 1);
}

TEST_F(AuthClientTest, GuestLogInSendsTheGuestEntry) {
    socket->Open();
    Outcome outcome;
    auth.LogInAsGuest(OnLogin(outcome));
    socket->Pump();
    ASSERT_EQ(master.logIns.size(), 1u);
    // A guest is told apart by the "guest" key alone: its value is empty, and no user name or
    // password is sent.
    EXPECT_EQ(master.logIns[0], (StringDictionary{{"guest", ""}}));
    ASSERT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.account->IsGuest);
}

TEST_F(AuthClientTest, RefusedLogInReportsTheAnswerText) {
    socket->Open();
    int loggedIn = 0;
    auth.LoggedIn.Subscribe([&] { ++loggedIn; });
    // An empty answer becomes "Unknown error". Any other text reaches the caller unchanged, Korean
    // included, under either status.
    const struct {
        ResponseStatus status;
        std::string text;
        std::string expected;
    } cases[] = {
        {ResponseStatus::Unauthorized, "", "Unknown error"},
        {ResponseStatus::Unauthorized, "아이디 또는 비밀번호가 틀렸습니다", "아이디 또는 비밀번호가 틀렸습니다"},
        {ResponseStatus::Error, "Internal Server Error", "Internal Server Error"},
    };
    for (const auto& c : cases) {
        master.refuse = {c.status, c.text};
        Outcome outcome;
        auth.LogIn("kim", "wrong", OnLogin(outcome));
        socket->Pump();
        EXPECT_TRUE(outcome.called);
        EXPECT_EQ(outcome.account, nullptr);
        EXPECT_EQ(outcome.error, c.expected);
        EXPECT_FALSE(auth.IsLoggedIn());
        EXPECT_FALSE(auth.IsLoggingIn());
    }
    EXPECT_EQ(loggedIn, 0);
    // Three refused attempts needed one key exchange: a refusal of the credentials does not throw
    // the key away.
    EXPECT_EQ(master.keyRequests, 1);
}

// The master turns down the key itself, so each request must fail with its own text before its
// encrypted message is sent.
TEST_F(AuthClientTest, FailedKeyExchangeFailsLogInAndRegistration) {
    socket->Open();
    master.keyStatus = ResponseStatus::Error;
    Outcome login, registration, change;
    auth.LogIn("kim", "pw", OnLogin(login));
    socket->Pump();
    EXPECT_EQ(login.error, "Failed to log in due to security issues");
    // The failed exchange has to end the log in. Otherwise the registration below would be refused
    // as "already in progress".
    EXPECT_FALSE(auth.IsLoggingIn());

    auth.Register({{"username", "kim"}}, OnDone(registration));
    socket->Pump();
    EXPECT_EQ(registration.error, "Failed to register due to security issues");

    auth.ChangePassword({"kim@example.com", "AB12", "pw2"}, OnDone(change));
    socket->Pump();
    EXPECT_EQ(change.error, "Failed to change password due to security issues");

    // The key pair stays; each request asked again with it.
    EXPECT_EQ(generated, 1);
    // The refusal is not remembered: log in, registration and password change each ask the master
    // again.
    EXPECT_EQ(master.keyRequests, 3);
    EXPECT_TRUE(master.logIns.empty());
}

TEST_F(AuthClientTest, LogOutReconnectsAndTheNextLogInExchangesANewKey) {
    OpenAndLogIn();
    int loggedOut = 0;
    // Subscribed after the log in. The check inside the handler shows that the reconnection has
    // already been started when the event is raised.
    auth.LoggedOut.Subscribe([&] {
        ++loggedOut;
        EXPECT_EQ(socket->reconnects, 1);  // raised after the reconnection
    });
    auth.LogOut();
    EXPECT_EQ(loggedOut, 1);
    EXPECT_FALSE(auth.IsLoggedIn());
    EXPECT_EQ(auth.AccountInfo(), nullptr);
    // The stored key goes with the old connection, which is why the next log in needs a new
    // exchange.
    EXPECT_EQ(security.EncryptionDataCount(), 0u);

    // Logging out twice neither raises the event again nor reconnects again.
    auth.LogOut();
    EXPECT_EQ(loggedOut, 1);
    EXPECT_EQ(socket->reconnects, 1);

    // The reconnection put a new remote end in place, and the master must be attached to it before
    // the next log in.
    master.Attach(*socket->Remote());
    OpenAndLogIn();
    EXPECT_EQ(generated, 2);
    EXPECT_EQ(master.keyRequests, 2);
}

TEST_F(AuthClientTest, RegistrationAndPasswordChangeTravelEncrypted) {
    socket->Open();
    auth.Registered.Subscribe([this] { events.push_back("Registered"); });
    const StringDictionary account{{"username", "Kim"}, {"password", "pw"}, {"email", "kim@example.com"}};
    Outcome registration, change, reset;
    auth.Register(account, OnDone(registration));
    // Sent before the registration has been answered, so both requests need a key while the
    // exchange is still under way.
    auth.ChangePassword({"kim@example.com", "AB12", "새비밀번호"}, OnDone(change));
    auth.RequestPasswordReset("kim@example.com", OnDone(reset));
    socket->Pump();

    EXPECT_TRUE(registration.success);
    EXPECT_TRUE(change.success);
    EXPECT_TRUE(reset.success);
    EXPECT_EQ(master.registrations, std::vector<StringDictionary>{account});
    EXPECT_EQ(
        master.passwordChanges,
        (std::vector<StringDictionary>{{{"email", "kim@example.com"}, {"code", "AB12"}, {"password", "새비밀번호"}}}));
    // The reset request carries just the address, as plain text, and is the only one of the three
    // to do so.
    EXPECT_EQ(master.plainTexts, std::vector<std::string>{"kim@example.com"});
    // The registration and the other requests all log "callback", so this shows that a callback
    // ran before the event, and the count shows that the event came once.
    EXPECT_EQ(events.front(), "callback");
    EXPECT_EQ(std::count(events.begin(), events.end(), "Registered"), 1);
    // Registering does not log the new account in.
    EXPECT_FALSE(auth.IsLoggedIn());
}

TEST_F(AuthClientTest, RefusedRegistrationReportsTheAnswerText) {
    socket->Open();
    int registered = 0;
    auth.Registered.Subscribe([&] { ++registered; });
    // The credentials are refused after a good key exchange, so the answer's text is reported and
    // not the one about security issues.
    master.refuse = {ResponseStatus::Error, "Invalid registration request"};
    Outcome outcome;
    auth.Register({{"username", "kim"}}, OnDone(outcome));
    socket->Pump();
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.error, "Invalid registration request");
    EXPECT_EQ(registered, 0);
}

// ---- Key exchange ----

TEST_F(AuthClientTest, RequestsDuringKeyGenerationShareOneKeyPair) {
    socket->Open();
    deferKeyPairs = true;
    std::vector<std::optional<std::string>> keys;
    auto record = [&](const std::optional<std::string>& key) { keys.push_back(key); };
    // The first call starts the generation and the second finds it running. Both must wait for the
    // same pair, so the generator is called once and nothing is sent yet.
    security.GetAesKey(record, socket);
    security.GetAesKey(record, socket);
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(SentFrames(), 0u);

    ReleaseKeyPairs();
    socket->Pump();
    // Sharing covers the pair, not the message: each waiting request sends the public key itself
    // and gets its own answer.
    EXPECT_EQ(master.keyRequests, 2);
    ASSERT_EQ(master.publicKeys.size(), 2u);
    EXPECT_EQ(master.publicKeys[0], master.publicKeys[1]);
    EXPECT_EQ(keys, (std::vector<std::optional<std::string>>{master.keyText, master.keyText}));
}

TEST_F(AuthClientTest, DisconnectionForgetsTheKey) {
    socket->Open();
    std::optional<std::string> key;
    security.GetAesKey([&](const std::optional<std::string>& k) { key = k; }, socket);
    socket->Pump();
    ASSERT_EQ(key, master.keyText);
    EXPECT_EQ(security.EncryptionDataCount(), 1u);

    // The key belongs to the connection, so its entry must be gone as soon as the connection is.
    socket->Disconnect();
    EXPECT_EQ(security.EncryptionDataCount(), 0u);

    // A connection lost while its key pair is being made: the waiting request fails at
    // once, and the late key pair sends nothing.
    socket->Connect("127.0.0.1", 5000);
    socket->Open();
    master.Attach(*socket->Remote());
    deferKeyPairs = true;
    bool called = false;
    security.GetAesKey(
        [&](const std::optional<std::string>& k) {
            called = true;
            key = k;
        },
        socket);
    // No pump or release happens before the checks, so the callback has to be called by the
    // disconnection itself.
    socket->Disconnect();
    EXPECT_TRUE(called);
    // The variable still held the key from the first connection, so an empty value proves that the
    // callback wrote it.
    EXPECT_EQ(key, std::nullopt);
    ReleaseKeyPairs();
    EXPECT_EQ(SentFrames(), 0u);
    // One pair for each connection: the first was forgotten along with its connection.
    EXPECT_EQ(generated, 2);
}

TEST_F(AuthClientTest, KeyPairIsMadeOffTheMainLoopAndHandedBackThroughTheTimer) {
    socket->Open();
    // Built without the fixture's generator, so a real key pair is made in place of the shared
    // one.
    KelSecurity worker(socket);
    std::optional<std::string> key;
    bool called = false;
    worker.GetAesKey(
        [&](const std::optional<std::string>& k) {
            called = true;
            key = k;
        },
        socket);
    // The request must return before the pair is ready, or the main loop would stall while it is
    // made.
    EXPECT_FALSE(called);
    // The limit is generous because generation time varies widely. The loop ends as soon as the
    // callback has run, so a normal run does not wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!called && std::chrono::steady_clock::now() < deadline) {
        // The finished pair is handed back in the timer update, on this thread. Only then can the
        // public key go out, and the pump carries the exchange from there.
        STimer::Instance().Update(0.0);
        socket->Pump();
        std::this_thread::yield();
    }
    ASSERT_TRUE(called);
    EXPECT_EQ(key, master.keyText);
}

// ---- Permission level ----

TEST_F(AuthClientTest, PermissionLevelRequest) {
    socket->Open();
    int changed = 0;
    security.PermissionsLevelChanged.Subscribe([&] { ++changed; });
    std::optional<std::int32_t> level;
    std::optional<std::string> error;
    auto record = [&](std::optional<std::int32_t> l, const std::optional<std::string>& e) {
        level = l;
        error = e;
    };

    // A refused request reports no level along with the error text, leaves the current level at 0
    // and raises no event.
    security.RequestPermissionLevel("wrong-key", record);
    socket->Pump();
    EXPECT_EQ(level, std::nullopt);
    EXPECT_EQ(error, "Invalid permission key");
    EXPECT_EQ(security.CurrentPermissionLevel(), 0);
    EXPECT_EQ(changed, 0);

    // An accepted key delivers the level the master answered, clears the error, stores the level
    // and raises the event once.
    security.RequestPermissionLevel("server-key", record);
    socket->Pump();
    EXPECT_EQ(level, 5);
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(security.CurrentPermissionLevel(), 5);
    EXPECT_EQ(changed, 1);
}

// ---- Base client, server-side auth, hub ----

TEST(KelBaseClientTest, ChangeConnectionRegistersEveryHandlerOnTheNewConnection) {
    auto first = std::make_shared<FakeClientSocket>();
    auto second = std::make_shared<FakeClientSocket>();
    KelBaseClient client(first);
    auto a = client.SetHandler(100, [](const std::shared_ptr<IIncommingMessage>&) {});
    auto b = client.SetHandler(101, [](const std::shared_ptr<IIncommingMessage>&) {});
    EXPECT_EQ(first->HandlerFor(100), a);

    client.ChangeConnection(second);
    EXPECT_EQ(client.Connection(), second);
    EXPECT_EQ(second->HandlerFor(100), a);
    EXPECT_EQ(second->HandlerFor(101), b);
    // The old connection keeps its handlers after the change: they are added to the new one, not
    // moved.
    EXPECT_EQ(first->HandlerFor(101), b);

    // A handler set after the change replaces the one on the current connection only. The old
    // connection still has the first.
    auto c = client.SetHandler(100, [](const std::shared_ptr<IIncommingMessage>&) {});
    EXPECT_EQ(second->HandlerFor(100), c);
    EXPECT_EQ(first->HandlerFor(100), a);
}

TEST_F(AuthClientTest, PeerAccountQuery) {
    KelAuthServer server(socket);
    std::shared_ptr<const PeerAccountInfoPacket> info;
    std::optional<std::string> error;
    auto record = [&](const std::shared_ptr<const PeerAccountInfoPacket>& i, const std::optional<std::string>& e) {
        info = i;
        error = e;
    };
    // The socket is still closed here, so the refusal comes at once, without a pump.
    server.GetPeerAccountInfo(3, record);
    EXPECT_EQ(error, "Not connected to server");

    socket->Open();
    server.GetPeerAccountInfo(3, record);
    socket->Pump();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PeerId, 3);
    EXPECT_EQ(info->Username, "kim");
    EXPECT_EQ(error, std::nullopt);

    server.GetPeerAccountInfo(9, record);
    socket->Pump();
    // The pointer was set by the query for peer 3, so a null shows that the failed query reported
    // no account and left no old one behind.
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(error, "Peer with a given ID is not in the game");
}

TEST(KelHubApis, ClientServerAndSecurityShareTheMasterConnection) {
    const auto& connection = Kel::Connection();
    // The auth objects and the security object must use one connection, since the key obtained
    // over it is kept per connection.
    EXPECT_EQ(Kel::Client().Auth.Connection(), connection);
    EXPECT_EQ(Kel::Server().Auth.Connection(), connection);
    EXPECT_EQ(Kel::Security().Connection(), connection);
    // Repeated calls return the same object, so its state and subscriptions are shared by all
    // callers.
    EXPECT_EQ(&Kel::Client(), &Kel::Client());
}

}  // namespace
}  // namespace zarvo
