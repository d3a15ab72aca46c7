#pragma once
// The account screens against the master's real accounts module: a host on in-memory
// peers with an in-memory account store, and the client's own auth client on a
// FakeClientSocket whose far end the host accepted, so every request travels the real
// protocol (key exchange, envelopes, op codes) both ways. Settle delivers frames, lets
// the host's hashes finish and runs the main loop's timer until nothing is left to do.
// The screens use this auth client and a preference store in a fresh folder.
#include <memory>
#include <string>
#include <vector>

#include "engine/crypto/RsaKey.hpp"
#include "engine/prefs/Prefs.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/accounts/Mailer.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "tests/framework/MasterTestSupport.hpp"
#include "tests/screens/ScreensTestSupport.hpp"

namespace zarvo::screenstest {

inline KelSecurity::KeyPair ScreensKeyPair() {
    static const KelSecurity::KeyPair key = std::make_shared<const engine::crypto::RsaKey>(
        std::move(*engine::crypto::RsaKey::Generate(2048)));
    return key;
}

// Keeps every mail; the outcome (none, or `failWith`) arrives on the main loop.
class KeptMail : public Mailer {
public:
    void SendMail(const std::string& to, const std::string&, const std::string& body, SendDone done) override {
        mails.push_back(to + ": " + body);
        STimer::ExecuteOnMainThread([done, error = failWith] { done(error); });
    }
    std::vector<std::string> mails;
    std::optional<std::string> failWith;
};

// The bodies a client socket sent with the op code, in order.
inline std::vector<std::vector<std::uint8_t>> FrameBodies(const test::FakeClientSocket& socket, std::int16_t opCode) {
    std::vector<std::vector<std::uint8_t>> bodies;
    constexpr std::size_t kHeader = 7;  // flags, op code, length
    for (const auto& frame : static_cast<test::LoopbackPeer&>(*socket.Peer()).sentFrames) {
        if (frame.size() < kHeader || static_cast<std::int16_t>((frame[1] << 8) | frame[2]) != opCode) continue;
        const std::size_t n = (std::size_t(frame[3]) << 24) | (frame[4] << 16) | (frame[5] << 8) | frame[6];
        bodies.emplace_back(frame.begin() + kHeader, frame.begin() + kHeader + n);
    }
    return bodies;
}

class ScreensMasterTest : public mastertest::HostTest, public WidgetBuilder {
protected:
    void SetUp() override {
        HostTest::SetUp();
        MakeCanvas();
        // The game's translation table, as the master's configuration object holds it.
        engine::GameObject::Create("GameConfig").AddComponent<csLanguageTrans>();
        mailer = &engine::GameObject::Create("Mailer").AddComponent<KeptMail>();
        host = &MakeHost();
        authModule = &engine::GameObject::Create("Auth", &host->Owner()).AddComponent<AuthModule>();
        AddModules();
        ASSERT_TRUE(host->StartServer(5000));
        database->Add("kim", "secret1", "kim@example.com");
        Open();
        ScreenServices::Use(&auth, socket);
        ScreenServices::UsePrefs(&prefs);
    }
    void TearDown() override {
        // A test's dialog listeners hold its locals: none may outlive it.
        Kel::Events().Destroy();
        engine::EventSystem::Reset();
        HostTest::TearDown();
        ScreenServices::Reset();
    }

    // More modules under the host, before it starts.
    virtual void AddModules() {}
    // Opens the client's connection (again, after a log-out reconnected it) to the host.
    // The host hears of the end of the previous connection first.
    void Open() {
        if (serverEnd_) {
            serverEnd_->SetConnected(true);  // the fake socket closed it without telling the host's peer
            serverEnd_->Disconnect("closed");
            SocketOf(*host).Drop(serverEnd_);
        }
        socket->Open();
        serverEnd_ = socket->Remote();
        SocketOf(*host).Accept(serverEnd_);
    }
    static void Frames(int count) { engine::Application::RunFrames(count, 0.25); }
    void Settle() {
        for (int round = 0; round < 16; ++round) {
            socket->Pump();
            host->Hasher()->RunQueued();
            STimer::Instance().Update(0.0);
        }
        socket->Pump();
    }
    std::vector<std::vector<std::uint8_t>> SentBodies(std::int16_t opCode) const { return FrameBodies(*socket, opCode); }
    // The op codes this client sent, in order.
    std::vector<std::int16_t> SentOpCodes() const {
        std::vector<std::int16_t> codes;
        for (const auto& frame : static_cast<test::LoopbackPeer&>(*socket->Peer()).sentFrames)
            if (frame.size() >= 3) codes.push_back(static_cast<std::int16_t>((frame[1] << 8) | frame[2]));
        return codes;
    }

    KeptMail* mailer = nullptr;
    ServerBehaviour* host = nullptr;
    AuthModule* authModule = nullptr;
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    KelSecurity security{socket, [](int, std::function<void(KelSecurity::KeyPair)> done) { done(ScreensKeyPair()); }};
    KelAuthClient auth{socket, [this]() -> KelSecurity& { return security; }};
    std::shared_ptr<test::LoopbackPeer> serverEnd_;
    enginetest::TempFolder prefsFolder;
    engine::Prefs prefs{prefsFolder.Path().string()};
};

}  // namespace zarvo::screenstest
