// The accounts module through in-memory peers, an in-memory account store, a mailer that
// keeps its mails and a manual clock: log-in by password, token and as a guest, one
// log-in per account, the bounds on guessing, registration refusals, e-mail confirmation
// and password reset with mailed codes, the logged-in count and the account of a peer.
#include "framework/master/accounts/AuthModule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/time/ManualClock.hpp"
#include "framework/master/accounts/Mailer.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/packets/PeerAccountInfoPacket.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;

// The translation rows the module answers with.
class FakeTranslations : public engine::Component, public ITranslationTable {
public:
    // An unknown key gives an empty string instead of throwing, so a module text missing from this
    // table shows up as an empty answer in the comparison.
    std::string GetTransLang(std::string_view sid) override {
        static const std::map<std::string, std::string, std::less<>> texts = {
            {"REGIST_ERROR", "아이디 또는 비밀번호가 올바르지 않습니다."},
            {"ALREADY_LOGIN", "이미 접속 중인 계정입니다."},
            {"ID_ERROR2", "아이디는 3자 이상 12자 이하로 입력해 주세요."},
            {"ID_ERROR3", "아이디에는 공백을 사용할 수 없습니다."},
            {"EMAIL_ERROR2", "올바른 이메일 주소를 입력해 주세요."},
            {"ALREADY_REGISTER", "이미 사용 중인 아이디 또는 이메일입니다."},
        };
        // The map's transparent comparator (std::less<>) lets find take the string_view directly,
        // with no temporary std::string for the key.
        auto it = texts.find(sid);
        return it != texts.end() ? it->second : std::string();
    }
};

// The expected text for a key, taken from the same table the module reads, so the tests need not
// repeat the Korean sentences. The temporary component is attached to no game object; that is
// enough because GetTransLang uses nothing but its static table.
std::string Korean(std::string_view key) { return FakeTranslations().GetTransLang(key); }

// Keeps every mail; the outcome (none, or `failWith`) arrives on the main loop.
class FakeMailer : public Mailer {
public:
    struct Mail {
        std::string to, subject, body;
    };
    // The mail is recorded before its outcome is known, so a mail that is set to fail still counts
    // in `mails`. The outcome is copied at the time of sending: a later change of `failWith` does
    // not alter a mail already under way.
    void SendMail(const std::string& to, const std::string& subject, const std::string& body, SendDone done) override {
        mails.push_back({to, subject, body});
        STimer::ExecuteOnMainThread([done, error = failWith] { done(error); });
    }
    // The code in the last mail's body (between <b> and </b>).
    std::string LastCode() const {
        // With no mail yet the result is empty, which callers test with empty(). Otherwise the
        // code starts 3 characters after "<b>": in "<b>1a2f</b>" it starts at 3, "</b>" is at 7,
        // and 7 - 3 gives the four characters.
        if (mails.empty()) return {};
        const std::string& body = mails.back().body;
        const auto from = body.find("<b>") + 3;
        return body.substr(from, body.find("</b>") - from);
    }
    std::vector<Mail> mails;
    // Unset means that sending succeeds; a text is handed to the sender as the error.
    std::optional<std::string> failWith;
};

// One text for two limits: the lock on a name after five failures and the limit of a connection
// after three. A test that expects it has to keep the other limit out of the way to know which one
// it met.
constexpr const char* kTooManyFailures = "Too many failed log-ins, try again later";

// Each test gets a running server with the accounts module, one stored account (Kim) and a clock
// that stands still. Limits measured in time therefore see all requests as made at the same moment
// until a test advances the clock.
class AuthModuleTest : public mastertest::HostTest {
protected:
    // The base fixture is set up first, since the host, the store and the logs come from it. The
    // module gets its clock, its forbidden words and the event listeners before the server starts,
    // so no request can meet it half configured.
    void SetUp() override {
        HostTest::SetUp();
        engine::GameObject::Create("GameConfig").AddComponent<FakeTranslations>();
        host = &MakeHost();
        host->Permissions = {{"map-server", 1}};
        mailer = &engine::GameObject::Create("Mailer").AddComponent<FakeMailer>();
        auth = &engine::GameObject::Create("Auth", &host->Owner()).AddComponent<AuthModule>();
        auth->Clock = clock;
        auth->Config.ForbiddenUsernames = {"admin"};
        auth->Config.ForbiddenWordsInUsernames = {"gm"};
        auth->LoggedIn.Subscribe([this](const auto& user) { events.push_back("in " + user->Username()); });
        auth->LoggedOut.Subscribe([this](const auto& user) { events.push_back("out " + user->Username()); });
        ASSERT_TRUE(host->StartServer(5000));
        // The one account in the store, which is why tests that must not create accounts expect a
        // size of 1. The last argument is its log-in token.
        database->Add("Kim", "비밀번호1", "kim@example.com", "token-kim");
    }

    // A connection that has made its key exchange.
    Client Secure() {
        // The check is an EXPECT because an ASSERT returns without a value and cannot be used in a
        // function that returns a Client. Without the derived key the account requests would be
        // refused as "Insecure request", which would hide what a test is after.
        Client client = Connect(*host);
        client.Exchange();
        client.Settle();  // its envelope key is derived on the pool
        EXPECT_TRUE(client.serverEnd->GetExtension<PeerSecurityExtension>()->DerivedAesKey);
        return client;
    }
    // Sends the pair in an encrypted envelope and waits for the answer. Tests that need to look
    // between the request and its answer use Send with Envelope instead.
    Answer LogIn(Client& client, const std::string& name, const std::string& password) {
        return client.Encrypted(KelOpCodes::LogIn, {{"username", name}, {"password", password}});
    }
    // The default password has six characters, clear of the length rule, which refuses three.
    // Tests about names or addresses can leave it out.
    Answer Register(Client& client, const std::string& name, const std::string& email,
                    const std::string& password = "secret") {
        return client.Encrypted(KelOpCodes::RegisterAccount,
                                {{"username", name}, {"password", password}, {"email", email}});
    }
    Answer Change(Client& client, const std::string& email, const std::string& code, const std::string& password) {
        return client.Encrypted(KelOpCodes::PasswordChange, {{"email", email}, {"code", code}, {"password", password}});
    }
    // A reset code of the address asked for from a fresh connection: the mailed code.
    std::string RequestResetCode(const std::string& address) {
        // No key exchange is needed to ask for a reset code. The fresh connection keeps the limit
        // per connection out of the way; the limits per address and per account still count these
        // requests. If no mail goes out, the result is the code of an earlier mail, or empty.
        Client client = Connect(*host);
        const Answer answer = client.Request(KelOpCodes::PasswordResetCodeRequest, address);
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        return mailer->LastCode();
    }
    // The request has an empty payload and the answer is a bare 32-bit integer.
    std::int32_t Count(Client& client) {
        const Answer answer = client.Request(KelOpCodes::GetLoggedInCount, std::vector<std::uint8_t>{});
        EXPECT_EQ(answer.status, ResponseStatus::Success);
        return EndianBinaryReader(answer.data).ReadInt32();
    }

    // One frame of the main loop without letting any hash finish: the store's answers
    // that are due arrive.
    static void MainLoopStep(Client& client) {
        // Advancing the timer by zero seconds runs what is due without moving time. The timer is
        // shared by all clients, so a step made for one also brings the store's answers for the
        // others; Pump then delivers frames for this client alone.
        STimer::Instance().Update(0.0);
        client.Pump();
    }

    ServerBehaviour* host = nullptr;
    AuthModule* auth = nullptr;
    FakeMailer* mailer = nullptr;
    // Shared with the module in SetUp, so advancing it here moves the module's time limits.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    // "in Kim" or "out Kim" for each log-in and log-out, in the order they happened.
    std::vector<std::string> events;
};

// Follows one session from log-in to log-out. The name comes back as stored ("Kim"), whatever case
// it was typed in, and later lookups by name ignore case too.
TEST_F(AuthModuleTest, LogInWithTheRightPasswordAnswersTheAccount) {
    database->accounts["kim"].properties = {{"level", "7"}};
    Client client = Secure();
    const Answer answer = LogIn(client, "kim", "비밀번호1");  // the store finds Kim whatever the case
    ASSERT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
    const auto info = answer.As<AccountInfoPacket>();
    EXPECT_EQ(info.Username, "Kim");
    EXPECT_FALSE(info.IsGuest);
    EXPECT_FALSE(info.IsAdmin);
    EXPECT_EQ(info.Properties, (StringDictionary{{"level", "7"}}));

    EXPECT_EQ(events, std::vector<std::string>{"in Kim"});
    EXPECT_TRUE(auth->IsUserLoggedIn("KIM"));
    const auto user = auth->GetLoggedInUser("kim");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Peer(), client.serverEnd);
    // The peer carries the very object the module holds under the name, not a copy, so both ways
    // to the user see the same state.
    EXPECT_EQ(client.serverEnd->GetExtension<IUserExtension>(), user);

    // A peer that already has a user is refused with this fixed English text. That differs from
    // ALREADY_LOGIN, which answers a log-in to an account held by another connection.
    EXPECT_EQ(LogIn(client, "kim", "비밀번호1").Text(), "Already logged in");

    // The module logs the user out when the peer's disconnect event is raised, so the test raises
    // it by hand after dropping the connection.
    SocketOf(*host).Drop(client.serverEnd);
    client.serverEnd->NotifyDisconnectEvent();
    EXPECT_FALSE(auth->IsUserLoggedIn("kim"));
    EXPECT_EQ(events, (std::vector<std::string>{"in Kim", "out Kim"}));
}

// Listeners run after the account is stored or the user is logged in. One that throws costs an
// error line, but the client still gets Success and the state stays.
TEST_F(AuthModuleTest, AListenerThatFailsDoesNotUndoWhatHappened) {
    auth->LoggedIn.Subscribe([](const auto&) { throw std::runtime_error("no character list"); });
    auth->Registered.Subscribe([](const auto&, const auto&) { throw std::runtime_error("no profile"); });
    Client client = Secure();
    EXPECT_EQ(Register(client, "Lee", "lee@example.com").status, ResponseStatus::Success);
    EXPECT_EQ(LogIn(client, "lee", "secret").status, ResponseStatus::Success);
    EXPECT_TRUE(auth->IsUserLoggedIn("lee"));
    // Both lines name the event and carry the exception's text. Registered comes first because the
    // registration precedes the log-in.
    EXPECT_EQ(Lines("Logs", LogLevel::Error),
              (std::vector<std::string>{"A listener of Registered failed: no profile",
                                        "A listener of LoggedIn failed: no character list"}));
}

// Four different reasons for refusal give one status and one text, so the answer does not tell
// whether a name exists.
TEST_F(AuthModuleTest, AWrongPasswordAnUnknownUserAndAnUnknownTokenLookTheSame) {
    Client client = Secure();
    // A braced list is evaluated from left to right, so each log-in is answered before the next
    // one is sent.
    for (const Answer& answer : {LogIn(client, "kim", "wrong"), LogIn(client, "nobody", "비밀번호1"),
                                 client.Encrypted(KelOpCodes::LogIn, {{"token", "no-such-token"}}),
                                 client.Encrypted(KelOpCodes::LogIn, {{"token", ""}})}) {
        EXPECT_EQ(answer.status, ResponseStatus::Unauthorized);
        EXPECT_EQ(answer.Text(), Korean("REGIST_ERROR"));
    }
    EXPECT_TRUE(auth->LoggedInUsers().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(AuthModuleTest, AnEmptyTokenNeverReachesTheStore) {
    database->accounts["kim"].token = "";  // an account without token must not match ""
    Client client = Secure();
    // The count is taken after the key exchange, so a difference can come from the log-in alone.
    const int reads = database->reads;
    EXPECT_EQ(client.Encrypted(KelOpCodes::LogIn, {{"token", ""}}).Text(), Korean("REGIST_ERROR"));
    EXPECT_EQ(database->reads, reads);
}

// When a token is present, the name and password beside it play no part in either direction: a
// good token wins over a wrong password, and a bad token is not rescued by a right one.
TEST_F(AuthModuleTest, ATokenDecidesAloneAndIsAnsweredOnce) {
    Client client = Secure();
    // Counting frames catches a second answer, which would appear if the password path ran after
    // the token had already been accepted.
    const auto frames = client.serverEnd->sentFrames.size();
    const Answer byToken =
        client.Encrypted(KelOpCodes::LogIn, {{"token", "token-kim"}, {"username", "kim"}, {"password", "wrong"}});
    EXPECT_EQ(byToken.status, ResponseStatus::Success) << byToken.Text();
    EXPECT_EQ(client.serverEnd->sentFrames.size(), frames + 1);
    EXPECT_EQ(events, std::vector<std::string>{"in Kim"});

    // A bad token with the right password is refused: the password is not looked at.
    Client other = Secure();
    const Answer badToken =
        other.Encrypted(KelOpCodes::LogIn, {{"token", "stale"}, {"username", "kim"}, {"password", "비밀번호1"}});
    // Kim is still logged in on the first connection. Had the password been tried, the text would
    // have been ALREADY_LOGIN.
    EXPECT_EQ(badToken.Text(), Korean("REGIST_ERROR"));
    // The refusal does not cost the peer its connection; no disconnect reason was set.
    EXPECT_EQ(other.serverEnd->lastDisconnectReason, "");
}

// A second log-in ends the first session but does not take its place: both sides are logged out,
// and the newcomer has to ask again once the name is free.
TEST_F(AuthModuleTest, ASecondLogInEndsTheFirstAndIsRefused) {
    Client first = Secure();
    ASSERT_EQ(LogIn(first, "kim", "비밀번호1").status, ResponseStatus::Success);

    Client second = Secure();
    // Typed in capitals to show that the clash is found whatever the letter case.
    const Answer refused = LogIn(second, "KIM", "비밀번호1");
    EXPECT_EQ(refused.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(refused.Text(), Korean("ALREADY_LOGIN"));
    EXPECT_EQ(first.serverEnd->lastDisconnectReason, "Other user logged in");
    EXPECT_FALSE(first.serverEnd->IsConnected());
    EXPECT_EQ(events, (std::vector<std::string>{"in Kim", "out Kim"}));  // the peer's end logs it out
    EXPECT_EQ(second.serverEnd->GetExtension<IUserExtension>(), nullptr);

    // The same connection may retry. The first log-in is gone by now, so this one goes through.
    const Answer again = LogIn(second, "kim", "비밀번호1");
    EXPECT_EQ(again.status, ResponseStatus::Success) << again.Text();
    EXPECT_EQ(auth->GetLoggedInUser("kim")->Peer(), second.serverEnd);
}

TEST_F(AuthModuleTest, AccountRequestsNeedTheConnectionKeyAndAReadableEnvelope) {
    // No key exchange here. The payload is not even an envelope, yet the answer is about the
    // missing key, so the key is checked before the data is read.
    Client plain = Connect(*host);
    for (auto opCode : {KelOpCodes::LogIn, KelOpCodes::RegisterAccount, KelOpCodes::PasswordChange}) {
        const Answer answer = plain.Request(opCode, "username=kim");
        EXPECT_EQ(answer.status, ResponseStatus::Unauthorized) << opCode;
        EXPECT_EQ(answer.Text(), "Insecure request") << opCode;
    }
    Client secure = Secure();
    // Parentheses, not braces: 48 bytes of value 7, where {48, 7} would be two bytes. With a key
    // in place, data that cannot be read is answered as an error of the server rather than as a
    // refused log-in.
    const Answer garbage = secure.Request(KelOpCodes::LogIn, std::vector<std::uint8_t>(48, 7));
    EXPECT_EQ(garbage.status, ResponseStatus::Error);
    EXPECT_EQ(garbage.Text(), "Internal Server Error");
}

TEST_F(AuthModuleTest, ALogInWithoutFullCredentialsIsAnInvalidRequest) {
    // With guests switched off, the "guest" row below has to end in the same refusal as the
    // incomplete ones.
    auth->EnableGuestLogin = false;
    const std::vector<StringDictionary> cases = {
        {{"username", "kim"}}, {{"password", "비밀번호1"}}, {{"device", "phone"}}, {}, {{"guest", ""}}};
    Client client = Secure();
    // Five refusals on one connection with the clock standing still all give the same text,
    // although three failed passwords would already close the connection's limit. A malformed
    // request is not treated as a guess.
    for (const auto& data : cases) {
        const Answer answer = client.Encrypted(KelOpCodes::LogIn, data);
        EXPECT_TRUE(answer.received) << data.size();
        EXPECT_EQ(answer.status, ResponseStatus::Unauthorized);
        EXPECT_EQ(answer.Text(), "Invalid request");
    }
    // The refusal came before any password work was queued.
    EXPECT_EQ(host->Hasher()->Queued(), 0u);
    EXPECT_TRUE(auth->LoggedInUsers().empty());
}

// The number comes from a counter that starts at 0 and moves with each guest. Guests count as
// logged in: two of them and Kim make 3.
TEST_F(AuthModuleTest, GuestsAreNumberedFromZeroAndCounted) {
    Client a = Secure(), b = Secure(), c = Secure();
    const Answer first = a.Encrypted(KelOpCodes::LogIn, {{"guest", ""}});
    const Answer second = b.Encrypted(KelOpCodes::LogIn, {{"guest", ""}});
    ASSERT_EQ(first.status, ResponseStatus::Success);
    EXPECT_EQ(first.As<AccountInfoPacket>().Username, "Guest-0");
    EXPECT_TRUE(first.As<AccountInfoPacket>().IsGuest);
    EXPECT_EQ(second.As<AccountInfoPacket>().Username, "Guest-1");
    ASSERT_EQ(LogIn(c, "kim", "비밀번호1").status, ResponseStatus::Success);
    EXPECT_EQ(Count(c), 3);
    EXPECT_EQ(database->accounts.size(), 1u);  // guests are never stored
}

TEST_F(AuthModuleTest, AGuestNameHeldByALoggedInAccountIsPassedOver) {
    // Added straight to the store, past the registration rules, which would refuse both the name
    // and a password of three characters.
    database->Add("guest-0", "old", "old@example.com");  // an account from before guest names were reserved
    Client user = Secure(), guest = Secure();
    ASSERT_EQ(LogIn(user, "guest-0", "old").status, ResponseStatus::Success);
    // The counter offers "Guest-0" first. That name equals the logged-in "guest-0" when letter
    // case is ignored, so the next number is taken instead of ending the other session.
    EXPECT_EQ(guest.Encrypted(KelOpCodes::LogIn, {{"guest", ""}}).As<AccountInfoPacket>().Username, "Guest-1");
    EXPECT_EQ(auth->LoggedInUsers().size(), 2u);
}

// Each row breaks a rule and expects the text of that rule. Many rows also carry the password
// "pw", which is too short, but still get the text about the name or the address: those checks
// come before the password length. When rules are reordered, these rows fail first.
TEST_F(AuthModuleTest, RegistrationRefusals) {
    struct Case {
        const char* what;
        // A field that is absent differs from one that is empty: no password gives "Invalid
        // registration request", an empty one "Password is too short". The rows for a taken name
        // and a taken e-mail use the four-character "pass" so that they get past the length rule
        // and reach the store.
        StringDictionary data;
        std::string text;
    };
    // Lengths are counted in characters, not bytes: "비밀번" is 9 bytes but 3 characters and is too
    // short. The address is bounded in bytes: 243 letters and the 12 of "@example.com" make 255,
    // one over the limit. The name with a NUL is built with an explicit length, because a plain
    // literal would end at the NUL.
    const std::vector<Case> cases = {
        {"no e-mail", {{"username", "lee"}, {"password", "pw"}}, "Invalid registration request"},
        {"no password", {{"username", "lee"}, {"email", "lee@example.com"}}, "Invalid registration request"},
        {"a blank in the name",
         {{"username", "lee min"}, {"password", "pw"}, {"email", "lee@example.com"}},
         Korean("ID_ERROR3")},
        {"a blank before the length test",
         {{"username", "a b"}, {"password", "pw"}, {"email", "x"}},
         Korean("ID_ERROR3")},
        {"a forbidden name",
         {{"username", "Admin"}, {"password", "pw"}, {"email", "lee@example.com"}},
         "Forbidden word used in username"},
        {"a forbidden word",
         {{"username", "TopGM7"}, {"password", "pw"}, {"email", "lee@example.com"}},
         "Forbidden word used in username"},
        {"a guest name",
         {{"username", "guest-7"}, {"password", "pw"}, {"email", "lee@example.com"}},
         "Forbidden word used in username"},
        {"a guest name in capitals",
         {{"username", "GUEST-x"}, {"password", "pw"}, {"email", "lee@example.com"}},
         "Forbidden word used in username"},
        {"2 characters", {{"username", "le"}, {"password", "pw"}, {"email", "lee@example.com"}}, Korean("ID_ERROR2")},
        {"13 characters",
         {{"username", "abcdefghijklm"}, {"password", "pw"}, {"email", "lee@example.com"}},
         Korean("ID_ERROR2")},
        {"13 Korean characters",
         {{"username", "가나다라마바사아자차카타파"}, {"password", "pw"}, {"email", "a@b.c"}},
         Korean("ID_ERROR2")},
        {"a NUL in the name",
         {{"username", std::string("le\0e", 4)}, {"password", "pw"}, {"email", "a@b.c"}},
         Korean("ID_ERROR3")},
        {"a tab in the name", {{"username", "lee\tmin"}, {"password", "pw"}, {"email", "a@b.c"}}, Korean("ID_ERROR3")},
        {"a line break in the name",
         {{"username", "lee\nmin"}, {"password", "pw"}, {"email", "a@b.c"}},
         Korean("ID_ERROR3")},
        {"a zero-width space",
         {{"username", "lee\u200Bmin"}, {"password", "pw"}, {"email", "a@b.c"}},
         Korean("ID_ERROR3")},
        {"a direction override",
         {{"username", "\u202Eeel"}, {"password", "pw"}, {"email", "a@b.c"}},
         Korean("ID_ERROR3")},
        {"invalid UTF-8",
         {{"username",
           "le\xFF\xFE"
           "e"},
          {"password", "pw"},
          {"email", "a@b.c"}},
         Korean("ID_ERROR3")},
        {"an e-mail without @",
         {{"username", "lee"}, {"password", "pw"}, {"email", "lee.example.com"}},
         Korean("EMAIL_ERROR2")},
        {"an e-mail with two @",
         {{"username", "lee"}, {"password", "pw"}, {"email", "lee@x@example.com"}},
         Korean("EMAIL_ERROR2")},
        {"an e-mail of 255 bytes",
         {{"username", "lee"}, {"password", "pw"}, {"email", std::string(243, 'a') + "@example.com"}},
         Korean("EMAIL_ERROR2")},
        {"a line break in the e-mail",
         {{"username", "lee"}, {"password", "pw"}, {"email", "lee@example.com\r\nBcc: x@y.z"}},
         Korean("EMAIL_ERROR2")},
        {"an e-mail without a dot",
         {{"username", "lee"}, {"password", "pw"}, {"email", "lee@example"}},
         Korean("EMAIL_ERROR2")},
        {"an empty password", {{"username", "lee"}, {"password", ""}, {"email", "a@b.c"}}, "Password is too short"},
        {"a password of 3 characters",
         {{"username", "lee"}, {"password", "abc"}, {"email", "a@b.c"}},
         "Password is too short"},
        {"a password of 3 Korean characters",
         {{"username", "lee"}, {"password", "비밀번"}, {"email", "a@b.c"}},
         "Password is too short"},
        {"a taken name in other letters",
         {{"username", "KIM"}, {"password", "pass"}, {"email", "new@example.com"}},
         Korean("ALREADY_REGISTER")},
        {"a taken e-mail",
         {{"username", "park"}, {"password", "pass"}, {"email", "KIM@example.com"}},
         Korean("ALREADY_REGISTER")},
    };
    // One connection serves all rows, so a refused registration leaves the peer able to send the
    // next one.
    Client client = Secure();
    for (const auto& c : cases) {
        const Answer answer = client.Encrypted(KelOpCodes::RegisterAccount, c.data);
        EXPECT_EQ(answer.status, ResponseStatus::Error) << c.what;
        EXPECT_EQ(answer.Text(), c.text) << c.what;
    }
    // Kim alone: no refused row left an account behind.
    EXPECT_EQ(database->accounts.size(), 1u);
}

// The names sit at the edges of the length rule: "Lee" and "김철수" have 3 characters, "abcdefghijkl"
// has 12. The name keeps its letter case, while the address is stored in lower case.
TEST_F(AuthModuleTest, RegistrationStoresTheNameAsTypedAndAHashedPassword) {
    std::vector<std::string> registered;
    // The size of this list also numbers the addresses in the loop below, so each registration
    // must have raised its event before the next one is prepared, or two accounts would ask for
    // the same address.
    auth->Registered.Subscribe([&](const auto& peer, const auto& account) {
        registered.push_back(std::to_string(peer->Id()) + " " + account->Username());
    });
    Client client = Secure();
    const std::string longest = std::string(242, 'a') + "@example.com";  // 254 bytes
    for (const char* name : {"Lee", "abcdefghijkl", "김철수", "é_ü.x"}) {
        // Rounds 0 to 2 use user0 to user2; in the last round three names are registered and the
        // address of the greatest allowed length is used.
        const std::string email =
            registered.size() == 3 ? longest : "user" + std::to_string(registered.size()) + "@Example.com";
        const Answer answer = Register(client, name, email, "새 비밀번호");
        EXPECT_EQ(answer.status, ResponseStatus::Success) << name << ": " << answer.Text();
        EXPECT_TRUE(answer.data.empty());
    }
    ASSERT_EQ(registered.size(), 4u);
    EXPECT_EQ(registered[0], std::to_string(client.serverEnd->Id()) + " Lee");
    // The store keeps its rows under the lower-case name; the name as typed is inside the row.
    const auto& row = database->accounts.at("lee");
    EXPECT_EQ(row.username, "Lee");
    EXPECT_EQ(row.email, "user0@example.com");
    EXPECT_NE(row.password, "새 비밀번호");
    // The stored text differs from the password but validates against it, which is what a log-in
    // checks.
    EXPECT_TRUE(KelSecurity::ValidatePassword("새 비밀번호", row.password));
    EXPECT_FALSE(row.admin || row.guest || row.confirmed || !row.token.empty());
    EXPECT_EQ(client.serverEnd->GetExtension<IUserExtension>(), nullptr);  // registering does not log in

    EXPECT_EQ(LogIn(client, "lee", "새 비밀번호").status, ResponseStatus::Success);
}

// A guest may create an account and stays a guest on that connection until it logs in elsewhere. A
// peer with a real account gets the same text as for missing fields.
TEST_F(AuthModuleTest, OnlyGuestsMayRegisterWhileLoggedIn) {
    Client guest = Secure();
    ASSERT_EQ(guest.Encrypted(KelOpCodes::LogIn, {{"guest", ""}}).status, ResponseStatus::Success);
    EXPECT_EQ(Register(guest, "park", "park@example.com").status, ResponseStatus::Success);
    EXPECT_TRUE(guest.serverEnd->GetExtension<IUserExtension>()->AccountData()->IsGuest());  // still the guest

    Client user = Secure();
    ASSERT_EQ(LogIn(user, "kim", "비밀번호1").status, ResponseStatus::Success);
    const Answer refused = Register(user, "choi", "choi@example.com");
    EXPECT_EQ(refused.status, ResponseStatus::Error);
    EXPECT_EQ(refused.Text(), "Invalid registration request");
}

// A busy store and a broken uniqueness rule both come back from the insert as failures, but only
// the second means that the name or address is taken. Mixing them up would tell users to choose
// another name during a short outage.
TEST_F(AuthModuleTest, AStoreFailureIsNotReportedAsATakenName) {
    Client client = Secure();
    database->insertFailure = StoreError::ErrorKind::Busy;
    const Answer busy = Register(client, "lee", "lee@example.com");
    EXPECT_EQ(busy.status, ResponseStatus::Error);
    EXPECT_EQ(busy.Text(), "Internal Server Error");

    // No account "lee" exists, as the first insert failed. A lookup finds nothing, so this refusal
    // comes from the insert's own failure.
    database->insertFailure = StoreError::ErrorKind::UniqueViolation;
    EXPECT_EQ(Register(client, "lee", "lee@example.com").Text(), Korean("ALREADY_REGISTER"));
    EXPECT_EQ(Lines("Logs", LogLevel::Error).size(), 2u);

    // Taking the accessor away from the running server still changes the outcome, so the module
    // asks for it after start-up. A missing store is answered, not left hanging.
    Kel::Server().DbAccessors.SetAccessor<IAuthDatabase>(nullptr);
    EXPECT_EQ(LogIn(client, "kim", "비밀번호1").Text(), "Internal Server Error");
}

// The request passes three gates, each with its own status: the asker's permission level
// (Unauthorized), a peer with that id (Error) and a logged-in user on it (Failed). None of this
// needs an encrypted connection.
TEST_F(AuthModuleTest, PeerAccountInfoNeedsAPermissionLevelAndALoggedInPeer) {
    database->accounts["kim"].properties = {{"guild", "별빛"}};
    Client player = Secure();
    Client stranger = Connect(*host);
    ASSERT_EQ(LogIn(player, "kim", "비밀번호1").status, ResponseStatus::Success);

    Client mapServer = Connect(*host);
    const Answer refused = mapServer.Request(KelOpCodes::GetPeerAccountInfo, player.serverEnd->Id());
    EXPECT_EQ(refused.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(refused.Text(), "Unauthorized");

    // SetUp gives this key permission level 1. The level belongs to the connection and holds for
    // the requests that follow on it.
    ASSERT_EQ(mapServer.Request(KelOpCodes::RequestPermissionLevel, "map-server").status, ResponseStatus::Success);
    const Answer unknown = mapServer.Request(KelOpCodes::GetPeerAccountInfo, 999999);
    EXPECT_EQ(unknown.status, ResponseStatus::Error);
    EXPECT_EQ(unknown.Text(), "Peer with a given ID is not in the game");
    const Answer anonymous = mapServer.Request(KelOpCodes::GetPeerAccountInfo, stranger.serverEnd->Id());
    EXPECT_EQ(anonymous.status, ResponseStatus::Failed);
    EXPECT_EQ(anonymous.Text(), "Peer has not been authenticated");

    const Answer known = mapServer.Request(KelOpCodes::GetPeerAccountInfo, player.serverEnd->Id());
    ASSERT_EQ(known.status, ResponseStatus::Success);
    const auto info = known.As<PeerAccountInfoPacket>();
    EXPECT_EQ(info.PeerId, player.serverEnd->Id());
    EXPECT_EQ(info.Username, "Kim");
    EXPECT_EQ(info.Properties, (StringDictionary{{"guild", "별빛"}}));
}

// ---- Store answers and hashes that come later (the fixture's pool runs a hash when a ----
// ---- client settles; the store's answers arrive with each main-loop step)            ----

TEST_F(AuthModuleTest, RequestsOfOnePeerWaitForItsHashAndAreAnsweredInOrder) {
    Client client = Secure();
    const auto wrong = client.Send(KelOpCodes::LogIn, client.Envelope({{"username", "kim"}, {"password", "wrong"}}));
    const auto right =
        client.Send(KelOpCodes::LogIn, client.Envelope({{"username", "kim"}, {"password", "비밀번호1"}}));
    const auto guest = client.Send(KelOpCodes::LogIn, client.Envelope({{"guest", ""}}));
    MainLoopStep(client);                     // the store has found the account
    EXPECT_EQ(host->Hasher()->Queued(), 1u);  // one hash per peer under way
    EXPECT_EQ(Count(client), 0);              // requests without a hash are not held up
    EXPECT_FALSE(wrong->received || right->received || guest->received);

    // The lower-case settle lets the hash under way finish, and Pump delivers its answer. The
    // second log-in has had neither its lookup nor its hash yet, so it is still open.
    client.settle();
    client.Pump();
    EXPECT_EQ(wrong->Text(), Korean("REGIST_ERROR"));
    EXPECT_FALSE(right->received);

    client.Settle();
    EXPECT_EQ(right->status, ResponseStatus::Success) << right->Text();
    // Had the guest request been decided on arrival, when nobody was logged in, it would have made
    // a guest of this peer.
    EXPECT_EQ(guest->Text(), "Already logged in");  // decided after the log-in before it
    EXPECT_EQ(events, std::vector<std::string>{"in Kim"});
}

// Both the log-in whose hash is running and the request queued behind it are dropped when the peer
// goes. The result of the hash is ignored, and the queue is not worked off for a peer that is no
// longer there.
TEST_F(AuthModuleTest, APeerThatLeavesWhileItsHashRunsGetsNothing) {
    Client client = Secure();
    const auto logIn =
        client.Send(KelOpCodes::LogIn, client.Envelope({{"username", "kim"}, {"password", "비밀번호1"}}));
    const auto waiting = client.Send(KelOpCodes::LogIn, client.Envelope({{"guest", ""}}));
    const auto frames = client.serverEnd->sentFrames.size();
    client.peer->Disconnect("left");
    ASSERT_FALSE(client.serverEnd->IsConnected());
    client.Settle();
    EXPECT_FALSE(logIn->received || waiting->received);
    EXPECT_EQ(client.serverEnd->sentFrames.size(), frames);
    EXPECT_TRUE(auth->LoggedInUsers().empty());
    // The waiting request would have taken number 0. The counter is untouched, so it was dropped
    // before it was decided.
    EXPECT_EQ(auth->NextGuestId, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(host->Hasher()->Queued(), 0u);
}

// Whether an account is in use must be checked after the hash, not just before it. When the
// password log-in starts nobody holds Kim; by the time its hash ends the token log-in does, and
// the usual rule for a second log-in applies.
TEST_F(AuthModuleTest, ALogInThatCompletedWhileTheHashRanEndsWithAlreadyLogin) {
    Client byPassword = Secure(), byToken = Secure();
    const auto slow =
        byPassword.Send(KelOpCodes::LogIn, byPassword.Envelope({{"username", "kim"}, {"password", "비밀번호1"}}));
    const auto fast = byToken.Send(KelOpCodes::LogIn, byToken.Envelope({{"token", "token-kim"}}));
    // This step moves the shared timer, so the store answers both log-ins. The token one is
    // complete with that; the other now waits for its hash.
    MainLoopStep(byPassword);
    byToken.Pump();
    ASSERT_EQ(fast->status, ResponseStatus::Success) << fast->Text();  // no hash for a token

    byPassword.Settle();
    EXPECT_EQ(slow->status, ResponseStatus::Unauthorized);
    EXPECT_EQ(slow->Text(), Korean("ALREADY_LOGIN"));
    EXPECT_EQ(byToken.serverEnd->lastDisconnectReason, "Other user logged in");
    EXPECT_FALSE(auth->IsUserLoggedIn("kim"));
    EXPECT_EQ(byPassword.serverEnd->GetExtension<IUserExtension>(), nullptr);
}

// Both names are free when the requests arrive, so an early lookup cannot separate them. The
// insert does: the first to arrive is stored, and the second meets the taken name, in other
// letters and with another address.
TEST_F(AuthModuleTest, TwoRegistrationsOfOneNameUnderWayAtOnce) {
    Client a = Secure(), b = Secure();
    const auto first = a.Send(KelOpCodes::RegisterAccount,
                              a.Envelope({{"username", "Park"}, {"password", "pass-1"}, {"email", "park@example.com"}}));
    const auto second = b.Send(KelOpCodes::RegisterAccount,
                               b.Envelope({{"username", "park"}, {"password", "pass-2"}, {"email", "p2@example.com"}}));
    // The rule of one hash at a time holds per peer. Two peers have theirs queued side by side.
    EXPECT_EQ(host->Hasher()->Queued(), 2u);
    a.Settle();
    b.Settle();
    EXPECT_EQ(first->status, ResponseStatus::Success) << first->Text();
    EXPECT_EQ(second->status, ResponseStatus::Error);
    EXPECT_EQ(second->Text(), Korean("ALREADY_REGISTER"));
    // The later request did not overwrite the password of the first.
    EXPECT_TRUE(KelSecurity::ValidatePassword("pass-1", database->accounts.at("park").password));
}

// To the client a stored hash that cannot be read looks like a wrong password. The difference is
// in the log, which names the account.
TEST_F(AuthModuleTest, AMalformedStoredPasswordRefusesTheLogInWithAnErrorLine) {
    database->accounts["kim"].password = "1000:not base64!:x";
    Client client = Secure();
    EXPECT_EQ(LogIn(client, "kim", "비밀번호1").Text(), Korean("REGIST_ERROR"));
    const auto errors = Lines("Logs", LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 asks whether the text starts with this prefix. What follows it, the
    // detail of the parse error, is left open.
    EXPECT_EQ(errors[0].rfind("The stored password of account 'Kim' is malformed: ", 0), 0u) << errors[0];
}

TEST_F(AuthModuleTest, AFloodOfAccountRequestsBehindAHashIsBounded) {
    // One request is at work and two may wait, which makes three; the fourth is refused.
    auth->MaxWaitingRequests = 2;
    Client client = Secure();
    std::vector<std::shared_ptr<Answer>> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(client.Send(KelOpCodes::LogIn, client.Envelope({{"username", "kim"}, {"password", "x"}})));
    // Read before anything settles, so the refusal is immediate and does not wait its turn behind
    // the hash.
    EXPECT_EQ(answers[3]->Text(), "Too many requests");
    client.Settle();
    // The request at work and the two waiting ones are all checked. Three wrong passwords are also
    // as many as one connection may try at this moment, so a larger bound here would need the
    // clock to move.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(answers[i]->Text(), Korean("REGIST_ERROR")) << i;
}

// Covers the gap between asking the store and getting its answer, for a token log-in and for a
// registration whose hash is already done.
TEST_F(AuthModuleTest, APeerThatLeavesBeforeTheStoreAnswersGetsNothing) {
    Client byToken = Secure(), registering = Secure();
    const auto logIn = byToken.Send(KelOpCodes::LogIn, byToken.Envelope({{"token", "token-kim"}}));
    byToken.peer->Disconnect("left");
    registering.Send(KelOpCodes::RegisterAccount,
                     registering.Envelope({{"username", "Park"}, {"password", "pass"}, {"email", "park@example.com"}}));
    registering.settle();                  // the hash is back and the insert submitted
    registering.peer->Disconnect("left");  // before the store answers
    // Counted after the disconnect, so an answer sent later to the departed peer would show as one
    // more frame.
    const auto frames = registering.serverEnd->sentFrames.size();
    byToken.Settle();
    registering.Settle();
    EXPECT_FALSE(logIn->received);
    EXPECT_FALSE(auth->IsUserLoggedIn("kim"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(registering.serverEnd->sentFrames.size(), frames);
    EXPECT_TRUE(database->accounts.contains("park"));  // what the store was asked to write is written
}

// Both changes arrive while the code is still valid. The code must be used up together with
// writing the password: if it were checked just once, before the hash, both would pass and the
// second password would win.
TEST_F(AuthModuleTest, OneResetCodeChangesThePasswordOnceEvenWhenTwoChangesRunAtOnce) {
    const std::string code = RequestResetCode("kim@example.com");
    Client a = Secure(), b = Secure();
    const auto change = [&](Client& client, const std::string& password) {
        return client.Send(KelOpCodes::PasswordChange,
                           client.Envelope({{"email", "kim@example.com"}, {"code", code}, {"password", password}}));
    };
    const auto first = change(a, "첫째 비밀번호");
    const auto second = change(b, "둘째 비밀번호");
    a.Settle();
    b.Settle();
    ASSERT_TRUE(first->received && second->received);
    EXPECT_EQ(first->status, ResponseStatus::Success) << first->Text();
    EXPECT_EQ(second->status, ResponseStatus::Unauthorized);
    EXPECT_EQ(second->Text(), "Invalid code provided");
    EXPECT_TRUE(KelSecurity::ValidatePassword("첫째 비밀번호", database->accounts.at("kim").password));
    // The address keeps its entry in the store, with the code cleared.
    EXPECT_EQ(database->resets.at("kim@example.com"), std::nullopt);
}

// ---- Bounds on guessing (the fixture's clock moves only when told) ----

TEST_F(AuthModuleTest, FailedLogInsLockTheNameForAMinuteWithoutAHash) {
    // Known and unknown names are locked alike, so the lock tells nothing about which exist.
    for (const std::string name : {"kim", "nobody"}) {
        // Five failures close a name. The even rounds type a capital first letter ("Kim", "kim",
        // "Kim" and so on), so the fifth is reached only if letter case is ignored in the count.
        for (int i = 0; i < 5; ++i) {
            Client client = Secure();  // a connection each: the connection's own limit stays out of the way
            const std::string typed = i % 2 ? name : static_cast<char>(std::toupper(name[0])) + name.substr(1);
            EXPECT_EQ(LogIn(client, typed, "wrong").Text(), Korean("REGIST_ERROR"));
        }
        // The sixth try has the right password and is refused as well; otherwise the lock would
        // reveal a correct guess.
        Client client = Secure();
        const auto locked =
            client.Send(KelOpCodes::LogIn, client.Envelope({{"username", name}, {"password", "비밀번호1"}}));
        MainLoopStep(client);
        EXPECT_EQ(host->Hasher()->Queued(), 0u) << name;  // refused without a hash
        ASSERT_TRUE(locked->received) << name;
        EXPECT_EQ(locked->status, ResponseStatus::Unauthorized);
        EXPECT_EQ(locked->Text(), kTooManyFailures);
    }
    Client other = Secure();
    EXPECT_EQ(LogIn(other, "KIM", "비밀번호1").Text(), kTooManyFailures);  // the name in any letter case
    // All failures happened at the same clock reading. At 59.9 seconds the name is still closed,
    // at 60 it is open, and the refused tries in between have not prolonged the lock.
    clock->Advance(59.9);
    EXPECT_EQ(LogIn(other, "kim", "비밀번호1").Text(), kTooManyFailures);
    clock->Advance(0.1);
    EXPECT_EQ(LogIn(other, "kim", "비밀번호1").status, ResponseStatus::Success);
}

// Two ways to stay below five: failures far enough apart, and a success that clears the count.
TEST_F(AuthModuleTest, FailuresSpreadOverMoreThanAMinuteOrEndedByASuccessDoNotLock) {
    // The tries fall at 0, 15, 30 and 45 seconds, then at 60, 75, 90 and 105. Counted by the
    // minute that is four and four, one short of the lock. The loop leaves the clock at 120.
    for (int i = 0; i < 8; ++i) {
        Client client = Secure();
        EXPECT_EQ(LogIn(client, "kim", "wrong").Text(), Korean("REGIST_ERROR")) << i;
        clock->Advance(15);  // four failures a minute
    }
    Client client = Secure();
    // One second between tries keeps this single connection clear of its own limit, and four
    // failures leave the name open.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LogIn(client, "kim", "wrong").Text(), Korean("REGIST_ERROR"));
        clock->Advance(1);
    }
    ASSERT_EQ(LogIn(client, "kim", "비밀번호1").status, ResponseStatus::Success);  // the count starts again
    // Kim has to be logged out first, or the next right password would be answered with
    // ALREADY_LOGIN.
    client.peer->Disconnect("bye");
    client.serverEnd->NotifyDisconnectEvent();
    Client again = Secure();
    // If the four earlier failures still counted, this would be the fifth and the right password
    // after it would be refused.
    EXPECT_EQ(LogIn(again, "kim", "wrong").Text(), Korean("REGIST_ERROR"));
    EXPECT_EQ(LogIn(again, "kim", "비밀번호1").status, ResponseStatus::Success);
}

// Three failures close the connection for a second, whichever names they were for. Three different
// names are used so that no name comes near its own lock of five.
TEST_F(AuthModuleTest, AConnectionMakesAFewFailedLogInsASecond) {
    database->Add("Lee", "pw-lee", "lee@example.com");
    Client client = Secure();
    for (const char* name : {"a1", "a2", "a3"}) EXPECT_EQ(LogIn(client, name, "x").Text(), Korean("REGIST_ERROR"));
    EXPECT_EQ(LogIn(client, "lee", "pw-lee").Text(), kTooManyFailures);  // even the right password
    Client other = Secure();
    EXPECT_EQ(LogIn(other, "lee", "wrong").Text(), Korean("REGIST_ERROR"));  // other connections go on
    // A second later the connection may try again. Lee has one failure from the other connection,
    // far from a lock.
    clock->Advance(1);
    EXPECT_EQ(LogIn(client, "lee", "pw-lee").status, ResponseStatus::Success);
}

// A name that is not in the store still runs one hash before the refusal. Without it the quick
// answer would tell which names exist, even though the texts are equal.
TEST_F(AuthModuleTest, AnUnknownNameCostsTheSameHashAsAWrongPassword) {
    for (const std::string name : {"kim", "nobody"}) {
        Client client = Secure();
        const auto answer = client.Send(KelOpCodes::LogIn, client.Envelope({{"username", name}, {"password", "x"}}));
        // After this step the store has answered in both cases, and both must now be waiting for a
        // hash.
        MainLoopStep(client);
        EXPECT_EQ(host->Hasher()->Queued(), 1u) << name;
        EXPECT_FALSE(answer->received) << name;
        client.Settle();
        EXPECT_EQ(answer->Text(), Korean("REGIST_ERROR")) << name;
    }
}

// A guess takes its place in the count when its check starts, not when the result is known.
// Counting results alone would let all 50 through, because no failure has been recorded while they
// start.
TEST_F(AuthModuleTest, GuessesThatArriveTogetherAreBoundedLikeOneAfterTheOther) {
    std::vector<Client> clients;
    std::vector<std::shared_ptr<Answer>> answers;
    for (int i = 0; i < 50; ++i) clients.push_back(Secure());
    for (Client& client : clients)
        answers.push_back(
            client.Send(KelOpCodes::LogIn, client.Envelope({{"username", "kim"}, {"password", "wrong"}})));
    for (Client& client : clients) MainLoopStep(client);  // every lookup answered before any hash ends
    // Five are being checked; the other 45 were refused without a hash.
    EXPECT_EQ(host->Hasher()->Queued(), 5u);
    for (Client& client : clients) client.Settle();
    int checked = 0, refused = 0;
    for (const auto& answer : answers) {
        // Each comparison adds 1 or 0. The two sums make 50 together, so no answer has any other
        // text.
        checked += answer->Text() == Korean("REGIST_ERROR");
        refused += answer->Text() == kTooManyFailures;
    }
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(refused, 45);
    Client owner = Secure();
    // The five failures lock the name for everyone, the owner included.
    EXPECT_EQ(LogIn(owner, "kim", "비밀번호1").Text(), kTooManyFailures);
}

// Leaving does not give the guess back. Otherwise a client could hang up after each try, sidestep
// the count and go on guessing.
TEST_F(AuthModuleTest, AGuessCountsEvenWhenItsConnectionLeavesBeforeTheAnswer) {
    for (int i = 0; i < 5; ++i) {
        Client client = Secure();
        client.Send(KelOpCodes::LogIn, client.Envelope({{"username", "kim"}, {"password", "wrong"}}));
        MainLoopStep(client);  // the account is found and the hash under way
        client.peer->Disconnect("left");
        client.Settle();
    }
    Client client = Secure();
    EXPECT_EQ(LogIn(client, "kim", "비밀번호1").Text(), kTooManyFailures);
}

// ---- Password reset and e-mail confirmation ----

TEST_F(AuthModuleTest, AMailedResetCodeSetsANewPasswordOnceAndEndsTheToken) {
    Client client = Connect(*host);
    const Answer asked = client.Request(KelOpCodes::PasswordResetCodeRequest, "Kim@Example.COM");
    ASSERT_EQ(asked.status, ResponseStatus::Success) << asked.Text();
    EXPECT_TRUE(asked.data.empty());
    ASSERT_EQ(mailer->mails.size(), 1u);
    EXPECT_EQ(mailer->mails[0].to, "kim@example.com");
    EXPECT_EQ(mailer->mails[0].subject, "Password Reset Code");
    const std::string code = mailer->LastCode();
    EXPECT_EQ(mailer->mails[0].body,
              "<h1>Password Reset Code</h1><p>Your password reset code is: <b>" + code + "</b> </p>");
    ASSERT_EQ(code.size(), 4u);
    EXPECT_TRUE(
        std::all_of(code.begin(), code.end(), [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }));
    EXPECT_EQ(database->resets.at("kim@example.com"), code);

    Client session = Secure();  // logged in elsewhere while the password is reset
    ASSERT_EQ(session.Encrypted(KelOpCodes::LogIn, {{"token", "token-kim"}}).status, ResponseStatus::Success);
    Client secure = Secure();
    std::string upper = code;
    // toupper takes an int that must fit an unsigned char, so the cast keeps a negative char out
    // of it.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The code is compared with letter case. A code of digits alone, such as "1234", has no
    // capital form and is not tried here.
    if (upper != code)
        EXPECT_EQ(Change(secure, "kim@example.com", upper, "새 비밀번호").Text(), "Invalid code provided");
    // A password that is too short and a request without one are refused without using up the
    // code, as the change below still succeeds with it.
    EXPECT_EQ(Change(secure, "kim@example.com", code, "abc").Text(), "Password is too short");
    EXPECT_EQ(secure.Encrypted(KelOpCodes::PasswordChange, {{"email", "kim@example.com"}, {"code", code}}).Text(),
              "Invalid request");
    const Answer changed = Change(secure, "KIM@example.com", code, "새 비밀번호");
    ASSERT_EQ(changed.status, ResponseStatus::Success) << changed.Text();
    EXPECT_EQ(database->accounts.at("kim").token, "");  // the old token logs nobody in
    // The account object held by the running session is updated along with the stored row.
    const auto held = auth->GetLoggedInUser("kim")->AccountData();
    EXPECT_EQ(held->Token(), "");  // and the session cannot write it back
    EXPECT_TRUE(KelSecurity::ValidatePassword("새 비밀번호", held->Password()));
    const Answer reused = Change(secure, "kim@example.com", code, "other-pass");
    EXPECT_EQ(reused.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(reused.Text(), "Invalid code provided");

    // The session has to end first, or the right password at the end would be answered with
    // ALREADY_LOGIN.
    session.peer->Disconnect("bye");
    session.serverEnd->NotifyDisconnectEvent();
    EXPECT_EQ(secure.Encrypted(KelOpCodes::LogIn, {{"token", "token-kim"}}).Text(), Korean("REGIST_ERROR"));
    EXPECT_EQ(LogIn(secure, "kim", "비밀번호1").Text(), Korean("REGIST_ERROR"));
    EXPECT_EQ(LogIn(secure, "kim", "새 비밀번호").status, ResponseStatus::Success);
}

TEST_F(AuthModuleTest, AResetCodeEndsAfterFiveWrongTriesThirtyMinutesOrANewCode) {
    // The cases share one account and one clock, so their effects add up. The first two make nine
    // wrong tries, below the ten that close an account's reset for a day, and the clock passes an
    // hour before the sixth mail. New rows have to respect both limits.
    struct Case {
        const char* what;
        int wrongTries;
        double minutesLater;
        bool newCodeFirst;
        bool works;
    };
    const Case cases[] = {
        {"four wrong tries", 4, 0, false, true},
        {"five wrong tries", 5, 0, false, false},
        {"just under thirty minutes", 0, 29.99, false, true},
        {"thirty minutes", 0, 30, false, false},
        {"a newer code replaced it", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a new code, which also replaces whatever the case before left
        // behind.
        const std::string code = RequestResetCode("kim@example.com");
        ASSERT_FALSE(code.empty()) << c.what;
        Client client = Secure();
        // The guess is "0000" unless that happens to be the code, so it is wrong in every run.
        for (int i = 0; i < c.wrongTries; ++i)
            EXPECT_EQ(Change(client, "kim@example.com", code == "0000" ? "0001" : "0000", "new-pass").Text(),
                      "Invalid code provided");
        if (c.newCodeFirst) {
            // The older code is tried below and must fail although its thirty minutes are not
            // over.
            const std::string newer = RequestResetCode("kim@example.com");
            if (newer == code) continue;  // one chance in 65536: nothing to tell apart
        }
        // The table counts in minutes, the clock in seconds: 29.99 minutes are 1799.4 seconds,
        // just before the end at 1800.
        clock->Advance(c.minutesLater * 60);
        const Answer answer = Change(client, "kim@example.com", code, "new-pass");
        EXPECT_EQ(answer.status, c.works ? ResponseStatus::Success : ResponseStatus::Unauthorized) << c.what;
        if (!c.works) EXPECT_EQ(answer.Text(), "Invalid code provided") << c.what;
        clock->Advance(120);  // the next case starts with fresh throttles
    }
}

// Covers unknown addresses, a mail that fails, a mailer that cannot send and no mailer at all. An
// address of 255 bytes, one over the limit, gets the same answer as an unknown one.
TEST_F(AuthModuleTest, ResetCodeRequestRefusals) {
    Client client = Connect(*host);
    for (const std::string address : {std::string("nobody@example.com"), std::string(243, 'k') + "@example.com"}) {
        const Answer unknown = client.Request(KelOpCodes::PasswordResetCodeRequest, address);
        EXPECT_EQ(unknown.status, ResponseStatus::Unauthorized);
        EXPECT_EQ(unknown.Text(), "No such e-mail in the system");
    }
    // This mail is recorded and then reported as failed. The client gets the status Default, which
    // tells a failed delivery from a refused request.
    mailer->failWith = "connection refused";
    const Answer failed = client.Request(KelOpCodes::PasswordResetCodeRequest, "kim@example.com");
    EXPECT_EQ(failed.status, ResponseStatus::Default);
    EXPECT_EQ(failed.Text(), "Couldn't send an activation code to your e-mail");
    EXPECT_TRUE(database->resets.at("kim@example.com"));  // the code is saved all the same

    // The base mailer sends nothing: an error the host answers, and the peer is served on.
    auth->Mailer = &engine::GameObject::Create("Base").AddComponent<Mailer>();
    // A fresh connection, so that the limit of three code requests per connection does not decide
    // the result.
    Client base = Connect(*host);
    const Answer baseMailer = base.Request(KelOpCodes::PasswordResetCodeRequest, "kim@example.com");
    EXPECT_EQ(baseMailer.status, ResponseStatus::Error);
    EXPECT_EQ(baseMailer.Text(), "Internal Server Error");
    // The connection still answers the next request, so the error did not end it.
    EXPECT_EQ(base.Request(KelOpCodes::PasswordResetCodeRequest, "nobody@example.com").Text(),
              "No such e-mail in the system");

    auth->Mailer = nullptr;
    const Answer noMailer = Connect(*host).Request(KelOpCodes::PasswordResetCodeRequest, "kim@example.com");
    EXPECT_EQ(noMailer.status, ResponseStatus::Error);
    EXPECT_EQ(noMailer.Text(), "Internal Server Error");
    // The one mail is that of the failed delivery. The two later attempts never reached this
    // mailer.
    EXPECT_EQ(mailer->mails.size(), 1u);
}

// Two limits of three a minute, each reached without the other: one connection asks for four
// different addresses, then several connections ask for one address.
TEST_F(AuthModuleTest, CodeMailsAreThrottledPerConnectionAndPerAddress) {
    database->Add("Lee", "pw-lee", "lee@example.com");
    database->Add("Park", "pw-park", "park@example.com");
    database->Add("Choi", "pw-choi", "choi@example.com");
    database->Add("Jung", "pw-jung", "jung@example.com");
    Client one = Connect(*host);
    for (const char* address : {"lee@example.com", "park@example.com", "choi@example.com"})
        EXPECT_EQ(one.Request(KelOpCodes::PasswordResetCodeRequest, address).status, ResponseStatus::Success);
    const Answer byConnection = one.Request(KelOpCodes::PasswordResetCodeRequest, "jung@example.com");
    EXPECT_EQ(byConnection.status, ResponseStatus::Default);
    EXPECT_EQ(byConnection.Text(), "Couldn't send an activation code to your e-mail");

    // With the request above, Lee has now had three mails. The next one comes from a new
    // connection and in capitals, so the limit of the address alone refuses it.
    for (int i = 0; i < 2; ++i) RequestResetCode("lee@example.com");
    const Answer byAddress = Connect(*host).Request(KelOpCodes::PasswordResetCodeRequest, "LEE@example.com");
    EXPECT_EQ(byAddress.Text(), "Couldn't send an activation code to your e-mail");
    // Three mails from the first connection and two from the helper; neither refusal sent one.
    EXPECT_EQ(mailer->mails.size(), 5u);

    clock->Advance(60);
    EXPECT_EQ(one.Request(KelOpCodes::PasswordResetCodeRequest, "lee@example.com").status, ResponseStatus::Success);
}

// The five mails go out at 0, 60, 120, 180 and 240 seconds and the sixth request comes at 300. The
// minute between them keeps the shorter limits from answering in place of the hourly one.
TEST_F(AuthModuleTest, AnAccountGetsFiveResetMailsAnHour) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(RequestResetCode("kim@example.com").empty()) << i;
        clock->Advance(60);  // past the per-minute throttles
    }
    const Answer sixth = Connect(*host).Request(KelOpCodes::PasswordResetCodeRequest, "KIM@example.com");
    EXPECT_EQ(sixth.status, ResponseStatus::Default);
    EXPECT_EQ(sixth.Text(), "Couldn't send an activation code to your e-mail");
    EXPECT_EQ(mailer->mails.size(), 5u);
    // 3300 seconds on top of the 300 already passed make 3600, when the first mail no longer
    // counts.
    clock->Advance(60 * 60 - 5 * 60);  // an hour after the first mail
    EXPECT_FALSE(RequestResetCode("kim@example.com").empty());
}

// Replacing a used-up code with a new one must not give endless guesses. Wrong tries are therefore
// also counted per account across its codes, and ten in a day close the reset.
TEST_F(AuthModuleTest, TenWrongResetCodesADayCloseTheAccountsResetForTheDay) {
    const std::string locked = AuthModule::kResetLockedText;
    std::string code;
    // One code ends after five wrong tries, so it takes two codes to reach ten.
    for (int round = 0; round < 2; ++round) {
        code = RequestResetCode("kim@example.com");
        Client client = Secure();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Change(client, "kim@example.com", code == "0000" ? "0001" : "0000", "new-pass").Text(),
                      "Invalid code provided");
        clock->Advance(60);
    }
    // The lock answers both halves of the reset: asking for a new code and using one.
    const Answer refusedCode = Connect(*host).Request(KelOpCodes::PasswordResetCodeRequest, "kim@example.com");
    EXPECT_EQ(refusedCode.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(refusedCode.Text(), locked);
    Client client = Secure();
    EXPECT_EQ(Change(client, "Kim@example.com", code, "new-pass").Text(), locked);
    EXPECT_EQ(mailer->mails.size(), 2u);
    // Guesses at no live code cannot hit and do not count; other accounts are not touched.
    database->Add("Lee", "pw-lee", "lee@example.com");
    // Twelve tries would be over the limit of ten if they counted, yet Lee can still get a code
    // afterwards. No code was ever mailed to this address.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(Change(client, "lee@example.com", "0000", "x-pass").Text(), "Invalid code provided");
        clock->Advance(10);
    }
    EXPECT_FALSE(RequestResetCode("lee@example.com").empty());

    // A full day after the last wrong try, both the request and the change work again.
    clock->Advance(24 * 60 * 60);
    code = RequestResetCode("kim@example.com");
    ASSERT_FALSE(code.empty());
    Client tomorrow = Secure();
    EXPECT_EQ(Change(tomorrow, "kim@example.com", code, "new-pass").status, ResponseStatus::Success);
}

// Confirming needs a logged-in user who is not a guest, and the code of the latest mail. The
// requests travel unencrypted, unlike the log-in itself.
TEST_F(AuthModuleTest, AMailedConfirmationCodeConfirmsTheAddress) {
    std::vector<std::string> confirmed;
    auth->EmailConfirmed.Subscribe([&](const auto& account) { confirmed.push_back(account->Username()); });
    const std::vector<std::uint8_t> none;
    Client stranger = Connect(*host);
    EXPECT_EQ(stranger.Request(KelOpCodes::RequestEmailConfirmCode, none).Text(), "Invalid session");
    EXPECT_EQ(stranger.Request(KelOpCodes::ConfirmEmail, "abcdef").Text(), "Invalid session");
    Client guest = Secure();
    ASSERT_EQ(guest.Encrypted(KelOpCodes::LogIn, {{"guest", ""}}).status, ResponseStatus::Success);
    for (const Answer& answer : {guest.Request(KelOpCodes::RequestEmailConfirmCode, none),
                                 guest.Request(KelOpCodes::ConfirmEmail, "abcdef")}) {
        EXPECT_EQ(answer.status, ResponseStatus::Unauthorized);
        EXPECT_EQ(answer.Text(), "Guests cannot confirm e-mails");
    }

    Client user = Secure();
    ASSERT_EQ(LogIn(user, "kim", "비밀번호1").status, ResponseStatus::Success);
    // Before any mail there is no code to match, and the answer is the same as for a wrong one.
    EXPECT_EQ(user.Request(KelOpCodes::ConfirmEmail, "abcdef").Text(), "Invalid activation code");  // none issued
    // Asking twice makes the first code obsolete; it is tried below as a wrong one.
    ASSERT_EQ(user.Request(KelOpCodes::RequestEmailConfirmCode, none).status, ResponseStatus::Success);
    const std::string first = mailer->LastCode();
    ASSERT_EQ(user.Request(KelOpCodes::RequestEmailConfirmCode, none).status, ResponseStatus::Success);
    const std::string second = mailer->LastCode();
    ASSERT_EQ(mailer->mails.size(), 2u);
    EXPECT_EQ(mailer->mails[1].to, "kim@example.com");
    EXPECT_EQ(mailer->mails[1].subject, "E-mail confirmation");
    EXPECT_EQ(mailer->mails[1].body, "<h1>Activation</h1><p>Your email activation code is: <b>" + second + "</b> </p>");
    EXPECT_EQ(second.size(), 6u);

    std::string upper = second;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // If both codes happen to be equal, "zzzzzz" stands in for the old one, and a code without
    // letters has no capital form to try. These tries stay below the five that would end the code
    // before it is used.
    for (const std::string& wrong : {first == second ? std::string("zzzzzz") : first, upper}) {
        if (wrong == second) continue;
        const Answer refused = user.Request(KelOpCodes::ConfirmEmail, wrong);
        EXPECT_EQ(refused.status, ResponseStatus::Error);
        EXPECT_EQ(refused.Text(), "Invalid activation code");
    }
    EXPECT_TRUE(confirmed.empty());
    EXPECT_EQ(user.Request(KelOpCodes::ConfirmEmail, second).status, ResponseStatus::Success);
    EXPECT_TRUE(database->accounts.at("kim").confirmed);
    EXPECT_EQ(confirmed, std::vector<std::string>{"Kim"});
    // Repeating the request after confirmation is not an error, though the code has been used: the
    // answer is Success with a note.
    const Answer again = user.Request(KelOpCodes::ConfirmEmail, second);
    EXPECT_EQ(again.status, ResponseStatus::Success);
    EXPECT_EQ(again.Text(), "Your email is already confirmed");
}

// The right code comes as the sixth try and is refused with the same text as a wrong one, so the
// client cannot tell that it was right.
TEST_F(AuthModuleTest, AConfirmationCodeEndsAfterFiveWrongTries) {
    Client user = Secure();
    ASSERT_EQ(LogIn(user, "kim", "비밀번호1").status, ResponseStatus::Success);
    ASSERT_EQ(user.Request(KelOpCodes::RequestEmailConfirmCode, std::vector<std::uint8_t>{}).status,
              ResponseStatus::Success);
    const std::string code = mailer->LastCode();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(user.Request(KelOpCodes::ConfirmEmail, "wrong!").Text(), "Invalid activation code");
    EXPECT_EQ(user.Request(KelOpCodes::ConfirmEmail, code).Text(), "Invalid activation code");
    EXPECT_FALSE(database->accounts.at("kim").confirmed);
}

}  // namespace
}  // namespace zarvo
