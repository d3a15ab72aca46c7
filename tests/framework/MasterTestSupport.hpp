#pragma once
// Test doubles of the master's surroundings: a server socket whose connections the test
// makes by hand with in-memory peer pairs, an in-memory account store, a client end that
// runs the key exchange and sends envelopes, and a fixture that builds a host on a fresh
// engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/base/Utf16.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/crypto/RsaKey.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/master/accounts/IAuthDatabase.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/master/host/PasswordHasher.hpp"
#include "framework/master/host/ServerBehaviour.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/sockets/IServerSocket.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/framework/LoopbackPeer.hpp"

namespace zarvo::mastertest {

using test::FakeClientSocket;
using test::LogCapture;
using test::LoopbackPeer;

// ---- Server socket ----

class FakeServerSocket final : public IServerSocket {
public:
    PeerEvent& Connected() override { return connected_; }
    PeerEvent& Disconnected() override { return disconnected_; }
    ListenResult Listen(int port) override {
        listens.push_back(port);
        if (!listenError.empty()) return {false, listenError};
        listening = true;
        return {true, {}};
    }
    void Stop() override {
        listening = false;
        ++stops;
    }
    std::uint16_t Port() const override { return listening && !listens.empty() ? listens.back() : 0; }

    // A new connection: the server's peer is announced; the client's end is returned.
    std::shared_ptr<LoopbackPeer> Connect() {
        auto [server, client] = LoopbackPeer::CreatePair();
        servers.push_back(server);
        connected_.Invoke(server);
        return client;
    }
    // A connection whose client end the test made itself (a FakeClientSocket's far peer).
    void Accept(const std::shared_ptr<LoopbackPeer>& serverEnd) {
        servers.push_back(serverEnd);
        connected_.Invoke(serverEnd);
    }
    // The end of a connection, as the socket reports it.
    void Drop(const std::shared_ptr<IPeer>& serverPeer) { disconnected_.Invoke(serverPeer); }

    std::vector<int> listens;
    std::string listenError;  // when set, Listen fails with it
    bool listening = false;
    int stops = 0;
    std::vector<std::shared_ptr<LoopbackPeer>> servers;

private:
    PeerEvent connected_, disconnected_;
};

// ---- Account store ----

// A stored account.
struct AccountRow {
    std::string username, password, email, token;
    bool admin = false, guest = false, confirmed = false;
    IAccountData::PropertyMap properties;
};

class FakeAccount final : public IAccountData {
public:
    FakeAccount() = default;
    explicit FakeAccount(AccountRow row) : row(std::move(row)) {}

    const std::string& Username() const override { return row.username; }
    void SetUsername(std::string value) override { row.username = std::move(value); }
    const std::string& Password() const override { return row.password; }
    void SetPassword(std::string value) override { row.password = std::move(value); }
    const std::string& Email() const override { return row.email; }
    void SetEmail(std::string value) override { row.email = std::move(value); }
    const std::string& Token() const override { return row.token; }
    void SetToken(std::string value) override { row.token = std::move(value); }
    bool IsAdmin() const override { return row.admin; }
    void SetIsAdmin(bool value) override { row.admin = value; }
    bool IsGuest() const override { return row.guest; }
    void SetIsGuest(bool value) override { row.guest = value; }
    bool IsEmailConfirmed() const override { return row.confirmed; }
    void SetIsEmailConfirmed(bool value) override { row.confirmed = value; }
    const PropertyMap& Properties() const override { return row.properties; }
    void SetProperties(PropertyMap value) override { row.properties = std::move(value); }
    ChangeEvent& OnChange() override { return changed; }
    void MarkAsDirty() override {}

    AccountRow row;
    ChangeEvent changed;
};

class FakeResetData final : public IPasswordResetData {
public:
    const std::string& Email() const override { return email; }
    void SetEmail(std::string value) override { email = std::move(value); }
    const std::optional<std::string>& Code() const override { return code; }
    void SetCode(std::optional<std::string> value) override { code = std::move(value); }
    std::string email;
    std::optional<std::string> code;
};

// Accounts in memory, unique by lower-cased name and e-mail like the game's store. Reads
// hand out copies: a change to a record counts once it is written. Like every store, it
// answers later on the main loop, in the order of the calls: each operation takes
// effect at the call and its callback is queued with STimer, so a main-loop step (a
// client's settle) delivers it.
class FakeAuthDatabase final : public IAuthDatabase {
public:
    AccountPtr CreateAccountObject() override { return std::make_shared<FakeAccount>(); }

    void GetAccount(const std::string& username, const AccountCallback& callback) override {
        ++reads;
        auto it = accounts.find(Lower(username));
        Reply(callback, StoreResult<AccountPtr>(it != accounts.end() ? Record(it->second) : nullptr));
    }
    void GetAccountByToken(const std::string& token, const AccountCallback& callback) override {
        ++reads;
        AccountPtr found;
        for (const auto& [name, row] : accounts)
            if (!token.empty() && row.token == token && !found) found = Record(row);
        Reply(callback, StoreResult<AccountPtr>(found));
    }
    void GetAccountByEmail(const std::string& email, const AccountCallback& callback) override {
        ++reads;
        AccountPtr found;
        for (const auto& [name, row] : accounts)
            if (Lower(row.email) == Lower(email) && !found) found = Record(row);
        Reply(callback, StoreResult<AccountPtr>(found));
    }
    void SavePasswordResetCode(const AccountPtr& account, const std::optional<std::string>& code,
                               const DoneCallback& done) override {
        resets[Lower(account->Email())] = code;
        Reply(done, StoreResult<>());
    }
    void GetPasswordResetData(const std::string& email, const PasswordResetCallback& callback) override {
        std::shared_ptr<IPasswordResetData> found;
        if (auto it = resets.find(Lower(email)); it != resets.end()) {
            auto data = std::make_shared<FakeResetData>();
            data->email = it->first;
            data->code = it->second;
            found = data;
        }
        Reply(callback, StoreResult<std::shared_ptr<IPasswordResetData>>(found));
    }
    void SaveEmailConfirmationCode(const std::string& email, const std::string& code,
                                   const DoneCallback& done) override {
        confirmations[Lower(email)] = code;
        Reply(done, StoreResult<>());
    }
    void GetEmailConfirmationCode(const std::string& email, const CodeCallback& callback) override {
        const auto it = confirmations.find(Lower(email));
        Reply(callback, StoreResult<std::optional<std::string>>(
                            it != confirmations.end() ? std::optional<std::string>(it->second) : std::nullopt));
    }
    void UpdateAccount(const AccountPtr& account, const DoneCallback& done) override {
        accounts[Lower(account->Username())] = static_cast<const FakeAccount&>(*account).row;
        Reply(done, StoreResult<>());
    }
    void InsertNewAccount(const AccountPtr& account, const DoneCallback& done) override {
        if (insertFailure)
            return Reply(done, StoreResult<>(StoreError(*insertFailure, "the database refused the insert")));
        bool taken = accounts.contains(Lower(account->Username()));
        for (const auto& [name, row] : accounts) taken = taken || Lower(row.email) == Lower(account->Email());
        if (taken) {
            return Reply(done, StoreResult<>(StoreError(StoreError::ErrorKind::UniqueViolation,
                                                        "UNIQUE constraint failed: accounts.name")));
        }
        accounts[Lower(account->Username())] = static_cast<const FakeAccount&>(*account).row;
        Reply(done, StoreResult<>());
    }
    void InsertToken(const AccountPtr& account, const std::string& token, const DoneCallback& done) override {
        account->SetToken(token);
        UpdateAccount(account, done);
    }

    // Adds an account with that password.
    AccountRow& Add(const std::string& username, const std::string& password, const std::string& email,
                    const std::string& token = {}) {
        AccountRow& row = accounts[Lower(username)];
        row = AccountRow{};
        row.username = username;
        row.password = KelSecurity::CreateHash(password);
        row.email = email;
        row.token = token;
        return row;
    }

    static std::string Lower(std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    }

    std::map<std::string, AccountRow> accounts;                // by lower-cased user name
    std::map<std::string, std::optional<std::string>> resets;  // by lower-cased e-mail
    std::map<std::string, std::string> confirmations;          // by lower-cased e-mail
    std::optional<StoreError::ErrorKind> insertFailure;        // the kind of error every insert fails with
    int reads = 0;

private:
    static AccountPtr Record(const AccountRow& row) { return std::make_shared<FakeAccount>(row); }
    template <class R>
    static void Reply(const std::function<void(R)>& callback, R result) {
        STimer::ExecuteOnMainThread([callback, result = std::move(result)]() mutable {
            if (callback) callback(std::move(result));
        });
    }
};

// ---- Client end ----

// One key pair for the whole test binary: making one takes a good part of a second.
inline const engine::crypto::RsaKey& ClientKeyPair() {
    static const engine::crypto::RsaKey key = std::move(*engine::crypto::RsaKey::Generate(2048));
    return key;
}

// An answer as the client received it.
struct Answer {
    bool received = false;
    ResponseStatus status = ResponseStatus::Default;
    std::vector<std::uint8_t> data;

    std::string Text() const { return {data.begin(), data.end()}; }
    template <class Packet>
    Packet As() const {
        Packet packet;
        EndianBinaryReader reader(data);
        packet.FromBinaryReader(reader);
        return packet;
    }
};

// The client's end of one connection to the host.
struct Client {
    std::shared_ptr<LoopbackPeer> peer;       // the client's end
    std::shared_ptr<LoopbackPeer> serverEnd;  // the host's peer
    std::string key;                          // the connection key, after Exchange
    // Lets the host's queued hashes finish and runs one main-loop step (which delivers
    // the store's answers).
    std::function<void()> settle;

    // Sends a request and delivers frames both ways until none is left; the answer is
    // filled in when it arrives (a hash must finish first for some requests).
    std::shared_ptr<Answer> Send(std::int16_t opCode, std::vector<std::uint8_t> body) {
        auto answer = std::make_shared<Answer>();
        peer->SendMessage(opCode, std::move(body), [answer](ResponseStatus status, const auto& message) {
            answer->received = true;
            answer->status = status;
            if (message) answer->data = message->AsBytes();
        });
        Pump();
        return answer;
    }
    void Pump() { LoopbackPeer::Pump(*peer, *serverEnd); }
    // Hashes finish and frames travel until nothing is left to do.
    void Settle() {
        for (int round = 0; settle && round < 8; ++round) {
            settle();
            Pump();
        }
    }
    // Send, then settle until the answer is there (a bounded number of rounds).
    Answer Request(std::int16_t opCode, std::vector<std::uint8_t> body) {
        const auto answer = Send(opCode, std::move(body));
        for (int round = 0; !answer->received && settle && round < 8; ++round) {
            settle();
            Pump();
        }
        return *answer;
    }
    Answer Request(std::int16_t opCode, std::string_view text) {
        return Request(opCode, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    Answer Request(std::int16_t opCode, std::int32_t value) {
        EndianBinaryWriter writer;
        writer.Write(value);
        return Request(opCode, writer.TakeBytes());
    }
    // A text map in the connection key's envelope.
    Answer Encrypted(std::int16_t opCode, const StringDictionary& data) { return Request(opCode, Envelope(data)); }
    std::vector<std::uint8_t> Envelope(const StringDictionary& data) const {
        return KelSecurity::EncryptAES(SerializationExtensions::ToBytes(data), key);
    }
    // The key exchange; returns the encrypted key bytes of the answer.
    std::vector<std::uint8_t> Exchange() {
        const Answer answer = Request(KelOpCodes::AesKeyRequest, ClientKeyPair().PublicXml());
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        if (auto plain = ClientKeyPair().Decrypt(answer.data))
            if (auto text = Utf16::DecodeLittleEndian(*plain)) key = *text;
        return answer.data;
    }
};

// A big-endian int32 body.
inline std::vector<std::uint8_t> IntBody(std::int32_t value) {
    EndianBinaryWriter writer;
    writer.Write(value);
    return writer.TakeBytes();
}

// ---- Fixture ----

// A fresh engine and logging, the hub's server socket factory making FakeServerSockets, and
// an account store in the hub's registry.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        STimer::ResetForTests();
        auto& advanced = Kel::Advanced();
        savedServerFactory = advanced.ServerSocketFactory;
        savedClientFactory = advanced.ClientSocketFactory;
        // The hub's own connection is never used here; it must not be a real socket.
        advanced.ClientSocketFactory = [] { return std::make_shared<FakeClientSocket>(); };
        advanced.ServerSocketFactory = [this] {
            auto socket = std::make_shared<FakeServerSocket>();
            sockets.push_back(socket);
            return socket;
        };
        Kel::Server().DbAccessors.SetAccessor<IAuthDatabase>(database);
    }
    void TearDown() override {
        engine::Application::Reset();
        Kel::Advanced().ServerSocketFactory = savedServerFactory;
        Kel::Advanced().ClientSocketFactory = savedClientFactory;
        STimer::ResetForTests();
    }

    // A root object with a host component of type H.
    // Its worker pool is a manual one: hashes finish when a client settles.
    template <class H = ServerBehaviour>
    H& MakeHost(const std::string& name = "Master") {
        H& host = engine::GameObject::Create(name).AddComponent<H>();
        host.UseHasher(std::make_shared<PasswordHasher>(PasswordHasher::Manual{}));
        return host;
    }
    FakeServerSocket& SocketOf(const ServerBehaviour& host) const {
        return static_cast<FakeServerSocket&>(*host.Socket());
    }
    Client Connect(const ServerBehaviour& host) {
        Client client;
        client.peer = SocketOf(host).Connect();
        client.serverEnd = SocketOf(host).servers.back();
        std::shared_ptr<PasswordHasher> hasher = const_cast<ServerBehaviour&>(host).Hasher();
        client.settle = [hasher] {
            hasher->RunQueued();
            STimer::Instance().Update(0.0);
        };
        return client;
    }
    // A connection whose peer is logged in under the name (its user record attached).
    Client LoggedIn(const ServerBehaviour& host, const std::string& name) {
        Client client = Connect(host);
        LogIn(client.serverEnd, name);
        return client;
    }
    // Attaches a user record of that name to the host's end of a connection.
    static void LogIn(const std::shared_ptr<LoopbackPeer>& serverEnd, const std::string& name) {
        auto user = std::make_shared<UserExtension>(serverEnd);
        auto account = std::make_shared<FakeAccount>();
        account->row.username = name;
        user->Load(account);
        serverEnd->AddExtension<IUserExtension>(user);
    }
    // An open client socket whose far end is a connection of the host, as a module client
    // in another process would hold it.
    std::shared_ptr<FakeClientSocket> OpenSocket(const ServerBehaviour& host) {
        auto socket = std::make_shared<FakeClientSocket>();
        socket->Open();
        SocketOf(host).Accept(socket->Remote());
        return socket;
    }
    // Log lines of a logger at a level.
    std::vector<std::string> Lines(const std::string& logger, LogLevel level) const {
        return logs.Messages(logger, level);
    }

    LogCapture logs;
    std::shared_ptr<FakeAuthDatabase> database = std::make_shared<FakeAuthDatabase>();
    std::vector<std::shared_ptr<FakeServerSocket>> sockets;
    KelAdvancedSettings::ServerSocketFactoryFn savedServerFactory;
    KelAdvancedSettings::ClientSocketFactoryFn savedClientFactory;
};

}  // namespace zarvo::mastertest
