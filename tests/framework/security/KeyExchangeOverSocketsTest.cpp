// The client's key exchange and encrypted log-in over real loopback WebSocket
// connections, against a small stand-in for the master's side.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/sockets/ServerSocketWs.hpp"
#include "tests/framework/FakeMaster.hpp"
#include "tests/framework/SocketTestSupport.hpp"

namespace zarvo {
namespace {

// The log-in goes through the real sockets, KelSecurity and KelAuthClient; only the master's
// answers are stood in for, by handlers attached to each peer.
class KeyExchangeOverSocketsTest : public test::SocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        ServerSocketWsSettings serverSettings;
        // No hold after opening, here or on the client, so messages go out without that wait.
        serverSettings.sendHoldSeconds = 0;
        serverSettings.address = "127.0.0.1";
        server = std::make_shared<ServerSocketWs>(serverSettings);
        server->Connected().Subscribe([this](std::shared_ptr<IPeer> peer) {
            // Counted so that a test can tell when the server has seen the reconnected client.
            ++peersSeen;
            master.Attach(*peer);
        });
        // Port 0 lets the system choose a free port, which LogIn reads back from the server.
        ASSERT_TRUE(server->Listen(0));

        ClientSocketWsSettings clientSettings;
        clientSettings.sendHoldSeconds = 0;
        client = std::make_shared<ClientSocketWs>(clientSettings);
        security = std::make_unique<KelSecurity>(client);
        auth = std::make_unique<KelAuthClient>(client, [this]() -> KelSecurity& { return *security; });
    }
    void TearDown() override {
        // Taken down from the user to the used: auth reaches security through a callback, and both
        // work on the client.
        auth.reset();
        security.reset();
        client->Disconnect();
        server->Stop();
        // A few frames let the closing events arrive while both sockets still exist.
        test::PumpFrames(5);
        client.reset();
        server.reset();
        SocketTest::TearDown();
    }

    // True only when the connection opened, the answer came and it carried no error.
    bool LogIn(const std::string& username) {
        client->Connect("127.0.0.1", server->Port());
        if (!test::PumpUntil([&] { return client->IsConnected(); })) return false;
        bool called = false;
        std::optional<std::string> error;
        auth->LogIn(username, "비밀번호",
                    [&](const std::shared_ptr<const AccountInfoPacket>&, const std::optional<std::string>& e) {
                        called = true;
                        error = e;
                    });
        // Making the key pair can be slow, hence the long limit.
        if (!test::PumpUntil([&] { return called; }, std::chrono::seconds(30))) return false;
        EXPECT_EQ(error, std::nullopt);
        return !error;
    }

    test::FakeMaster master;
    int peersSeen = 0;
    std::shared_ptr<ServerSocketWs> server;
    std::shared_ptr<ClientSocketWs> client;
    std::unique_ptr<KelSecurity> security;
    std::unique_ptr<KelAuthClient> auth;
};

TEST_F(KeyExchangeOverSocketsTest, LogInThroughTheKeyExchangeAndAgainAfterLogOut) {
    ASSERT_TRUE(LogIn("kim"));
    EXPECT_EQ(master.keyRequests, 1);
    ASSERT_EQ(master.logIns.size(), 1u);
    // The Korean password must come out of the decryption unchanged.
    EXPECT_EQ(master.logIns[0], (StringDictionary{{"username", "kim"}, {"password", "비밀번호"}}));
    EXPECT_TRUE(auth->IsLoggedIn());
    EXPECT_EQ(auth->AccountInfo()->Username, "kim");

    // Logging out reconnects: the new connection exchanges a new key pair and key.
    auth->LogOut();
    // The old connection's key is dropped at once, before the new connection is up.
    EXPECT_EQ(security->EncryptionDataCount(), 0u);
    // Waiting for the second peer as well makes sure that the master's handlers are attached
    // before the next log-in.
    ASSERT_TRUE(test::PumpUntil([&] { return client->IsConnected() && peersSeen == 2; }));
    bool called = false;
    // Called directly, because the LogIn helper would connect once more.
    auth->LogIn("lee", "pw",
                [&](const std::shared_ptr<const AccountInfoPacket>& info, const std::optional<std::string>&) {
                    called = true;
                    EXPECT_NE(info, nullptr);
                });
    ASSERT_TRUE(test::PumpUntil([&] { return called; }, std::chrono::seconds(30)));
    EXPECT_EQ(master.keyRequests, 2);
    ASSERT_EQ(master.publicKeys.size(), 2u);
    EXPECT_NE(master.publicKeys[0], master.publicKeys[1]);
    EXPECT_EQ(master.logIns.back().at("username"), "lee");
}

}  // namespace
}  // namespace zarvo
