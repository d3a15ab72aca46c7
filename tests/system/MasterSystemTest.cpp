// The master as a user meets it: the real executable started with -kelStartMaster on a
// loopback port, driven over real WebSocket connections by the framework's own client
// (client socket, security API, auth client), then stopped with SIGTERM and its
// database file read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Utf16.hpp"
#include "engine/crypto/Base64.hpp"
#include "engine/crypto/RsaKey.hpp"
#include "engine/sql/Connection.hpp"
#include "engine/ws/WsClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/system/MasterClient.hpp"
#include "tests/system/MasterProcess.hpp"
#include "tests/system/Translations.hpp"

namespace systemtest {
namespace {

using zarvo::KelOpCodes;
using zarvo::KelSecurity;
using zarvo::ResponseStatus;
using zarvo::StringDictionary;
namespace ser = zarvo::SerializationExtensions;

constexpr const char* kInternalError = "Internal Server Error";

StringDictionary Registration(const std::string& username, const std::string& password, const std::string& email) {
    return {{"username", username}, {"password", password}, {"email", email}};
}

// The number after the guest prefix, or -1 when the name is not a guest name.
long GuestNumber(const std::string& name) {
    const std::string prefix = "Guest-";
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return -1;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) return -1;
    return std::stol(digits);
}

// One master for every case of the suite (ctest runs each case in a process of its own,
// so the cases do not lean on one another's accounts or guests).
class MasterSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { master_ = new MasterProcess(); }
    static void TearDownTestSuite() {
        delete master_;
        master_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(master_->Started()) << master_->Output(); }

    static int Port() { return master_->Port(); }

    static MasterProcess* master_;
};

MasterProcess* MasterSystemTest::master_ = nullptr;

TEST_F(MasterSystemTest, KeyExchangeComesBeforeAnyAccountRequest) {
    MasterClient client;
    ASSERT_TRUE(client.Connect(Port()));
    const auto guest = ser::ToBytes(StringDictionary{{"guest", ""}});
    for (const std::int16_t opCode : {KelOpCodes::LogIn, KelOpCodes::RegisterAccount}) {
        const Answer refused = client.Request(opCode, guest);
        EXPECT_EQ(refused.status, ResponseStatus::Unauthorized) << opCode;
        EXPECT_EQ(refused.text, "Insecure request") << opCode;
    }

    // The key text comes back encrypted for our public key, as UTF-16LE.
    const auto keyPair = engine::crypto::RsaKey::Generate(2048);
    const auto otherKeyPair = engine::crypto::RsaKey::Generate(2048);
    ASSERT_TRUE(keyPair && otherKeyPair);
    const Answer exchanged = client.Request(KelOpCodes::AesKeyRequest, ser::ToBytes(keyPair->PublicXml()));
    ASSERT_EQ(exchanged.status, ResponseStatus::Success) << exchanged.text;
    const auto plain = keyPair->Decrypt(exchanged.bytes);
    ASSERT_TRUE(plain);
    const auto key = zarvo::Utf16::DecodeLittleEndian(*plain);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
    EXPECT_TRUE(std::all_of(key->begin(), key->end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }))
        << *key;

    // One key for the connection's whole life, whatever key a later request carries.
    const Answer again = client.Request(KelOpCodes::AesKeyRequest, ser::ToBytes(otherKeyPair->PublicXml()));
    EXPECT_EQ(again.status, ResponseStatus::Success);
    EXPECT_EQ(again.bytes, exchanged.bytes);

    // Now the same body in the envelope of that key logs in.
    const Answer accepted = client.Request(KelOpCodes::LogIn, KelSecurity::EncryptAES(guest, *key));
    ASSERT_EQ(accepted.status, ResponseStatus::Success) << accepted.text;
    zarvo::AccountInfoPacket account;
    zarvo::MessageHelper::Deserialize(accepted.bytes, account);
    EXPECT_TRUE(account.IsGuest);
    EXPECT_GE(GuestNumber(account.Username), 0) << account.Username;
}

TEST_F(MasterSystemTest, RegistrationRefusesEachBadRequestWithItsText) {
    MasterClient client;
    ASSERT_TRUE(client.Connect(Port()));
    ASSERT_EQ(client.Register("Erin", "erin's pass 1", "Erin@Example.test"), std::nullopt);

    struct Case {
        const char* what;
        StringDictionary data;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no e-mail", {{"username", "Frank"}, {"password", "pass"}}, "Invalid registration request"},
        {"no password", {{"username", "Frank"}, {"email", "frank@example.test"}}, "Invalid registration request"},
        {"no user name", {{"password", "pass"}, {"email", "frank@example.test"}}, "Invalid registration request"},
        {"a blank in the name", Registration("Fr ank", "pass", "frank@example.test"), Korean("ID_ERROR3")},
        {"2 characters", Registration("Fr", "pass", "frank@example.test"), Korean("ID_ERROR2")},
        {"13 characters", Registration("Frankensteins", "pass", "frank@example.test"), Korean("ID_ERROR2")},
        {"e-mail without @", Registration("Frank", "pass", "frank.example.test"), Korean("EMAIL_ERROR2")},
        {"e-mail without a dot", Registration("Frank", "pass", "frank@example"), Korean("EMAIL_ERROR2")},
        {"the same name", Registration("Erin", "pass", "erin2@example.test"), Korean("ALREADY_REGISTER")},
        {"the name in other letter case", Registration("eRIN", "pass", "erin3@example.test"),
         Korean("ALREADY_REGISTER")},
        {"the e-mail in other letter case", Registration("Frank", "pass", "ERIN@example.TEST"),
         Korean("ALREADY_REGISTER")},
        {"the guest prefix", Registration("Guest-5", "pass", "guest5@example.test"), "Forbidden word used in username"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.Register(c.data), c.error) << c.what;
    }

    // The length bounds themselves pass: 3 and 12 characters.
    EXPECT_EQ(client.Register("Gil", "pass", "gil@example.test"), std::nullopt);
    EXPECT_EQ(client.Register("Hildegardine", "pass", "hildegardine@example.test"), std::nullopt);
}

TEST_F(MasterSystemTest, PasswordLogInAndOneSessionPerAccount) {
    // The hub's own master connection and auth client.
    MasterClient first(zarvo::Kel::Connection(), zarvo::Kel::Client().Auth);
    ASSERT_TRUE(first.Connect(Port()));
    const std::string password = "Carol's 2nd secret";
    ASSERT_EQ(first.Register("Carol", password, "carol@example.test"), std::nullopt);
    int loggedIn = 0;
    const auto token = first.Auth().LoggedIn.Subscribe([&] { ++loggedIn; });

    // Unknown user and wrong password are one answer.
    EXPECT_EQ(first.LogIn("Carol", "Carol's 1st secret").error, Korean("REGIST_ERROR"));
    EXPECT_EQ(first.LogIn("Nobody", password).error, Korean("REGIST_ERROR"));
    EXPECT_FALSE(first.Auth().IsLoggedIn());
    EXPECT_EQ(loggedIn, 0);

    const LogInResult ok = first.LogIn("Carol", password);
    ASSERT_NE(ok.account, nullptr) << ok.error;
    EXPECT_EQ(ok.account->Username, "Carol");
    EXPECT_FALSE(ok.account->IsGuest);
    EXPECT_FALSE(ok.account->IsAdmin);
    EXPECT_TRUE(first.Auth().IsLoggedIn());
    EXPECT_EQ(loggedIn, 1);
    EXPECT_EQ(first.LogIn("Carol", password).error, "Already logged in");

    // The same account on another connection: refused, and the first session ends.
    MasterClient second;
    ASSERT_TRUE(second.Connect(Port()));
    EXPECT_EQ(second.LogIn("Carol", password).error, Korean("ALREADY_LOGIN"));
    EXPECT_TRUE(PumpUntil([&] { return first.Disconnections() == 1; })) << "the first session was not ended";

    // Once the master has let the first peer go, the account logs in again. The master
    // may still be taking the first peer down when the next request arrives, so the
    // log-in is repeated while it answers ALREADY_LOGIN.
    LogInResult again;
    for (int attempt = 0; attempt < 20; ++attempt) {
        again = second.LogIn("Carol", password);
        if (again.account || again.error != Korean("ALREADY_LOGIN")) break;
    }
    ASSERT_NE(again.account, nullptr) << again.error;
    EXPECT_EQ(again.account->Username, "Carol");
    EXPECT_EQ(first.Disconnections(), 1);

    first.Auth().LoggedIn.Unsubscribe(token);
    first.Auth().LogOut();
}

TEST_F(MasterSystemTest, GuestsGetNumberedNames) {
    MasterClient a;
    MasterClient b;
    ASSERT_TRUE(a.Connect(Port()));
    ASSERT_TRUE(b.Connect(Port()));
    const LogInResult first = a.LogInAsGuest();
    const LogInResult second = b.LogInAsGuest();
    ASSERT_NE(first.account, nullptr) << first.error;
    ASSERT_NE(second.account, nullptr) << second.error;
    EXPECT_TRUE(first.account->IsGuest);
    EXPECT_TRUE(second.account->IsGuest);
    const long n = GuestNumber(first.account->Username);
    EXPECT_GE(n, 0) << first.account->Username;
    EXPECT_EQ(GuestNumber(second.account->Username), n + 1) << second.account->Username;
}

// Waits for the next event of `kind` on a raw client, skipping others.
bool WaitForRawEvent(engine::ws::WsClient& client, engine::ws::WsEventKind kind) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        client.WaitForEvents(std::chrono::milliseconds(100));
        for (const auto& event : client.Drain())
            if (event.kind == kind) return true;
    }
    return false;
}

// A frame header: flags, op code, data length (big-endian), with no data after it.
std::vector<std::uint8_t> Header(std::uint8_t flags, std::int16_t opCode, std::uint32_t length) {
    const auto op = static_cast<std::uint16_t>(opCode);
    return {flags,
            static_cast<std::uint8_t>(op >> 8),
            static_cast<std::uint8_t>(op),
            static_cast<std::uint8_t>(length >> 24),
            static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length)};
}

TEST_F(MasterSystemTest, UnknownRequestsAndMalformedInputLeaveTheMasterServing) {
    MasterClient client;
    ASSERT_TRUE(client.Connect(Port()));
    const Answer unknown = client.Request(31999, {});
    EXPECT_EQ(unknown.status, ResponseStatus::NotHandled);
    EXPECT_EQ(unknown.text, kInternalError);

    // Bodies that the key does not open, or that open to no dictionary.
    const auto key = client.AesKey();
    ASSERT_TRUE(key);
    std::vector<std::uint8_t> forged = {16, 0, 0, 0};
    forged.resize(4 + 16 + 32, 0x5A);
    const std::vector<std::vector<std::uint8_t>> badBodies = {
        forged,
        KelSecurity::EncryptAES(std::vector<std::uint8_t>{1, 2, 3}, *key),
        {1, 2, 3},
    };
    for (const auto& body : badBodies) {
        const Answer failed = client.Request(KelOpCodes::LogIn, body);
        EXPECT_EQ(failed.status, ResponseStatus::Error);
        EXPECT_EQ(failed.text, kInternalError);
    }

    // Raw frames that no parser may trust, then a message over the size limit, which
    // ends that connection.
    engine::ws::WsClient raw;
    raw.Connect("127.0.0.1", static_cast<std::uint16_t>(Port()), "/w", kAnswerLimit);
    ASSERT_TRUE(WaitForRawEvent(raw, engine::ws::WsEventKind::Opened));
    EXPECT_TRUE(raw.Send({1, 0x7D, 0x18, 0, 0}));                     // shorter than a header
    EXPECT_TRUE(raw.Send(Header(1, KelOpCodes::LogIn, 0x7FFFFFF0)));  // length far past the frame
    EXPECT_TRUE(raw.Send(Header(1, KelOpCodes::LogIn, 0xFFFFFFFF)));  // negative length
    std::vector<std::uint8_t> answerWithoutId = Header(2, KelOpCodes::LogIn, 0);
    EXPECT_TRUE(raw.Send(answerWithoutId));  // announces a response id it does not carry
    EXPECT_TRUE(raw.Send(std::vector<std::uint8_t>(2 * 1024 * 1024, 0)));
    EXPECT_TRUE(WaitForRawEvent(raw, engine::ws::WsEventKind::Closed)) << "an oversized message was accepted";

    // The master goes on serving, the connection that was already open included.
    MasterClient other;
    ASSERT_TRUE(other.Connect(Port()));
    const LogInResult guest = other.LogInAsGuest();
    ASSERT_NE(guest.account, nullptr) << guest.error;
    EXPECT_TRUE(guest.account->IsGuest);
    EXPECT_EQ(client.LogInAsGuest().error, "");
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MasterShutdownTest, SigtermEndsTheMasterCleanlyAndTheFileHoldsOnlyThePasswordHash) {
    MasterProcess master;
    ASSERT_TRUE(master.Started()) << master.Output();
    const std::string password = "Dave's long pass phrase";
    {
        MasterClient client;
        ASSERT_TRUE(client.Connect(master.Port()));
        ASSERT_EQ(client.Register("Dave", password, "dave@example.test"), std::nullopt);
        const LogInResult login = client.LogIn("Dave", password);
        ASSERT_NE(login.account, nullptr) << login.error;
        MasterClient guest;
        ASSERT_TRUE(guest.Connect(master.Port()));
        ASSERT_NE(guest.LogInAsGuest().account, nullptr);
    }
    EXPECT_EQ(master.Stop(), 0) << master.Output();
    EXPECT_NE(master.Output().find("[Info | Application] frames: "), std::string::npos) << master.Output();

    auto db = engine::sql::Connection::Open(master.DatabaseFile());
    ASSERT_TRUE(db) << db.Error().Message();
    auto rows = db->Prepare("SELECT name, password FROM accounts");
    ASSERT_TRUE(rows) << rows.Error().Message();
    std::vector<std::pair<std::string, std::string>> accounts;
    while (true) {
        auto step = rows->Step();
        ASSERT_TRUE(step) << step.Error().Message();
        if (!*step) break;
        accounts.emplace_back(rows->GetText(0), rows->GetText(1));
    }
    ASSERT_EQ(accounts.size(), 1u) << "guests are never stored";
    EXPECT_EQ(accounts[0].first, "Dave");

    // "1000:" Base64(24-byte salt) ":" Base64(24-byte hash), and it is the hash of the password.
    const std::string& hash = accounts[0].second;
    EXPECT_EQ(hash.size(), 70u) << hash;
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = hash.find(':', start);
        parts.push_back(hash.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    ASSERT_EQ(parts.size(), 3u) << hash;
    EXPECT_EQ(parts[0], "1000");
    for (int i = 1; i < 3; ++i) {
        const auto bytes = engine::crypto::Base64::Decode(parts[i]);
        ASSERT_TRUE(bytes) << parts[i];
        EXPECT_EQ(bytes->size(), 24u) << parts[i];
    }
    EXPECT_TRUE(KelSecurity::ValidatePassword(password, hash));
    EXPECT_FALSE(KelSecurity::ValidatePassword("dave's long pass phrase", hash));

    // Nowhere in the data folder is the password itself.
    for (const auto& entry : std::filesystem::directory_iterator(master.DataDir())) {
        EXPECT_EQ(FileBytes(entry.path()).find(password), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace systemtest
