#pragma once
// The test process as a client of a running master: the framework's own WebSocket
// client socket, its auth client and the hub's security API, driven by a loop that
// runs the update runner and the timer until an answer came or a deadline passed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace systemtest {

// Generous: the master of a sanitizer build answers slowly, and a connection's key
// pair is made on a worker thread first.
inline constexpr std::chrono::seconds kAnswerLimit{30};

// One frame of the client's main loop: sockets, then the timer with the real time
// that passed since the previous frame.
inline void Frame() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last = Clock::now();
    const Clock::time_point now = Clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    zarvo::QzUpdateRunner::Instance().Update();
    zarvo::STimer::Instance().Update(dt);
}

// Runs frames until `done` holds or the limit passed; true when it held.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kAnswerLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Frame();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
}

// The answer to a request sent as raw bytes.
struct Answer {
    bool arrived = false;
    zarvo::ResponseStatus status = zarvo::ResponseStatus::Default;
    std::string text;
    std::vector<std::uint8_t> bytes;
};

// What a callback delivers, shared with it so that a callback arriving after a
// time-out touches nothing of a finished wait.
template <typename T>
struct Outcome {
    bool done = false;
    T value{};
    void Set(T v) {
        value = std::move(v);
        done = true;
    }
};

struct LogInResult {
    std::shared_ptr<const zarvo::AccountInfoPacket> account;  // null on failure
    std::string error;
};

// One connection to the master with an auth client of its own (or the hub's master
// connection with the hub's auth client).
class MasterClient {
public:
    // A connection of its own.
    MasterClient()
        : socket_(std::make_shared<zarvo::ClientSocketWs>()),
          ownAuth_(std::make_unique<zarvo::KelAuthClient>(
              socket_, []() -> zarvo::KelSecurity& { return zarvo::Kel::Security(); })),
          auth_(ownAuth_.get()) {
        Watch();
    }
    // An existing connection and auth client, such as the hub's.
    MasterClient(std::shared_ptr<zarvo::IClientSocket> socket, zarvo::KelAuthClient& auth)
        : socket_(std::move(socket)), auth_(&auth) {
        Watch();
    }
    ~MasterClient() {
        socket_->Disconnected().Unsubscribe(disconnectedToken_);
        socket_->Disconnect();
    }
    MasterClient(const MasterClient&) = delete;
    MasterClient& operator=(const MasterClient&) = delete;

    const std::shared_ptr<zarvo::IClientSocket>& Socket() const { return socket_; }
    zarvo::KelAuthClient& Auth() { return *auth_; }
    // Times an opened connection of this socket ended.
    int Disconnections() const { return disconnections_; }

    bool Connect(int port) {
        socket_->Connect("127.0.0.1", port);
        PumpUntil([&] { return !socket_->IsConnecting(); });
        return socket_->IsConnected();
    }

    // The connection's shared key, exchanged through the hub's security API.
    std::optional<std::string> AesKey() {
        auto result = std::make_shared<Outcome<std::optional<std::string>>>();
        zarvo::Kel::Security().GetAesKey([result](const std::optional<std::string>& key) { result->Set(key); },
                                         socket_);
        EXPECT_TRUE(PumpUntil([&] { return result->done; })) << "no key exchange answer";
        return result->value;
    }

    Answer Request(std::int16_t opCode, std::vector<std::uint8_t> body) {
        auto answer = std::make_shared<Answer>();
        socket_->SendMessage(
            opCode, std::move(body),
            [answer](zarvo::ResponseStatus status, const std::shared_ptr<zarvo::IIncommingMessage>& response) {
                answer->arrived = true;
                answer->status = status;
                if (response) {
                    answer->text = response->AsString();
                    answer->bytes = response->AsBytes();
                }
            });
        EXPECT_TRUE(PumpUntil([&] { return answer->arrived; })) << "no answer to op code " << opCode;
        return *answer;
    }

    // The request with the dictionary in the AES envelope of the connection's key.
    Answer EncryptedRequest(std::int16_t opCode, const zarvo::StringDictionary& data) {
        const auto key = AesKey();
        if (!key) return {};
        return Request(opCode, zarvo::KelSecurity::EncryptAES(zarvo::SerializationExtensions::ToBytes(data), *key));
    }

    // Registration through the auth client: none on success, else the error text.
    std::optional<std::string> Register(const zarvo::StringDictionary& data) {
        auto result = std::make_shared<Outcome<std::optional<std::string>>>();
        auth_->Register(
            data,
            [result](bool ok, const std::optional<std::string>& text) {
                result->Set(ok ? std::nullopt : std::optional<std::string>(text.value_or("(no text)")));
            },
            socket_);
        EXPECT_TRUE(PumpUntil([&] { return result->done; })) << "no registration answer";
        return result->value;
    }
    std::optional<std::string> Register(const std::string& username, const std::string& password,
                                        const std::string& email) {
        return Register({{"username", username}, {"password", password}, {"email", email}});
    }

    LogInResult LogIn(const std::string& username, const std::string& password) {
        return Finish([&](zarvo::KelAuthClient::LoginCallback cb) { auth_->LogIn(username, password, cb, socket_); });
    }
    LogInResult LogInAsGuest() {
        return Finish([&](zarvo::KelAuthClient::LoginCallback cb) { auth_->LogInAsGuest(cb, socket_); });
    }

private:
    void Watch() {
        disconnectedToken_ = socket_->Disconnected().Subscribe([this] { ++disconnections_; });
    }

    LogInResult Finish(const std::function<void(zarvo::KelAuthClient::LoginCallback)>& send) {
        auto result = std::make_shared<Outcome<LogInResult>>();
        send([result](const std::shared_ptr<const zarvo::AccountInfoPacket>& account,
                      const std::optional<std::string>& error) {
            result->Set({account, error.value_or("")});
        });
        EXPECT_TRUE(PumpUntil([&] { return result->done; })) << "no log-in answer";
        return result->value;
    }

    std::shared_ptr<zarvo::IClientSocket> socket_;
    std::unique_ptr<zarvo::KelAuthClient> ownAuth_;
    zarvo::KelAuthClient* auth_;
    engine::Event<>::Token disconnectedToken_{};
    int disconnections_ = 0;
};

}  // namespace systemtest
