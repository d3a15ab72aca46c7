// The host's peers and dispatch, and the three requests it answers itself: the key
// exchange (32001), the permission level (32002) and the peer GUID (32003).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/time/ManualClock.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/master/host/ServerBehaviour.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;

// Every test starts with a host that is already listening and has no handlers beyond those the
// host registers for itself.
class ServerBehaviourTest : public mastertest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host = &MakeHost();
        ASSERT_TRUE(host->StartServer(5000));
    }
    ServerBehaviour* host = nullptr;
};

TEST_F(ServerBehaviourTest, PeersAreKeptByIdAndGuidWhileConnected) {
    std::vector<std::string> events;
    host->PeerConnected.Subscribe(
        [&](const std::shared_ptr<IPeer>& p) { events.push_back("+" + std::to_string(p->Id())); });
    host->PeerDisconnected.Subscribe(
        [&](const std::shared_ptr<IPeer>& p) { events.push_back("-" + std::to_string(p->Id())); });
    Client a = Connect(*host);
    Client b = Connect(*host);
    // The ids are noted while both peers are connected, as the expected events below are built
    // from them after one has gone.
    const auto idA = a.serverEnd->Id(), idB = b.serverEnd->Id();

    ASSERT_EQ(host->ConnectedPeers().size(), 2u);
    EXPECT_EQ(host->GetPeer(idA), a.serverEnd);
    // Fetched before the drop, because the GUID of the first peer is needed afterwards to show
    // that its entry left the lookup.
    const auto securityA = a.serverEnd->GetExtension<PeerSecurityExtension>();
    const auto securityB = b.serverEnd->GetExtension<PeerSecurityExtension>();
    ASSERT_TRUE(securityA && securityB);
    // A new connection starts at level 0 and without a key; only its GUID is set from the start.
    EXPECT_EQ(securityA->PermissionLevel, 0);
    EXPECT_FALSE(securityA->AesKey);
    EXPECT_NE(securityA->UniqueGuid, securityB->UniqueGuid);
    EXPECT_EQ(host->PeersByGuidLookup().at(securityB->UniqueGuid), b.serverEnd);

    // The drop has to clear both lookups, by id and by GUID. An entry left in either would keep a
    // peer reachable after its connection ended.
    SocketOf(*host).Drop(a.serverEnd);
    EXPECT_EQ(host->GetPeer(idA), nullptr);
    EXPECT_FALSE(host->PeersByGuidLookup().contains(securityA->UniqueGuid));
    EXPECT_EQ(host->ConnectedPeers().size(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"+" + std::to_string(idA), "+" + std::to_string(idB),
                                                "-" + std::to_string(idA)}));
    // A peer that is gone is no longer dispatched to.
    EXPECT_EQ(a.Request(KelOpCodes::PeerGuidRequest, std::vector<std::uint8_t>{}).received, false);
}

TEST_F(ServerBehaviourTest, RefusedRequestLinesAreRateLimitedPerConnection) {
    // With a manual clock the limit's time window moves only when the test advances it, so the
    // counts below do not depend on how fast the test runs.
    auto& clock = engine::Application::UseManualClock();
    Client flooder = Connect(*host);
    Client other = Connect(*host);
    // Twelve refusals give five log lines and seven suppressed ones. The single refusal of the
    // other connection is still logged, which makes six lines and shows that the count is kept per
    // connection.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(flooder.Request(31999, "x").status, ResponseStatus::NotHandled);
    EXPECT_EQ(other.Request(31999, "x").status, ResponseStatus::NotHandled);
    // Every request is still answered; five lines of the flood, and the other's own.
    EXPECT_EQ(Lines("ServerBehaviour", LogLevel::Warn).size(), 6u);

    // Advancing by 10 is enough for the flooding connection to be logged again. That next line
    // also reports what was held back: 12 requests less 5 logged lines gives 7.
    clock.Advance(10);
    EXPECT_EQ(flooder.Request(31999, "x").status, ResponseStatus::NotHandled);
    const auto lines = Lines("ServerBehaviour", LogLevel::Warn);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.back(), "Handler for OpCode 31999 does not exist (7 more from this connection not logged)");
}

TEST_F(ServerBehaviourTest, DispatchNeverLetsAFaultReachThePeer) {
    int calls = 0;
    host->SetHandler(1100, [&](const auto&) {
        ++calls;
        throw std::runtime_error("store is gone");
    });
    host->SetHandler(1101, [&](const auto& message) { message->Respond("first", ResponseStatus::Success); });
    // Registering 1101 a second time is no error; the last part of the test shows which of the two
    // handlers answers.
    host->SetHandler(1101, [&](const auto& message) { message->Respond("second", ResponseStatus::Success); });
    Client client = Connect(*host);

    // A missing handler has its own status, but the text is the same general one that a failing
    // handler gives, so the peer learns the details of neither.
    const Answer unknown = client.Request(31999, "hello");
    EXPECT_EQ(unknown.status, ResponseStatus::NotHandled);
    EXPECT_EQ(unknown.Text(), "Internal Server Error");
    EXPECT_EQ(Lines("ServerBehaviour", LogLevel::Warn),
              std::vector<std::string>{"Handler for OpCode 31999 does not exist"});

    // Without an expected answer: the warning only, nothing sent back.
    client.peer->SendMessage(31998, "no answer wanted");
    // The count is taken after the send and before the pump, since the pump is what delivers the
    // message to the host. An answer sent by mistake would show up as one more frame.
    const auto framesBefore = client.serverEnd->sentFrames.size();
    test::LoopbackPeer::Pump(*client.peer, *client.serverEnd);
    EXPECT_EQ(client.serverEnd->sentFrames.size(), framesBefore);
    EXPECT_EQ(Lines("ServerBehaviour", LogLevel::Warn).back(), "Handler for OpCode 31998 does not exist");

    // The handler ran once and threw. The text of its exception appears in the log as a second
    // line, while the peer gets only the general text.
    const Answer failed = client.Request(1100, "x");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(failed.status, ResponseStatus::Error);
    EXPECT_EQ(failed.Text(), "Internal Server Error");
    EXPECT_EQ(Lines("ServerBehaviour", LogLevel::Error),
              (std::vector<std::string>{"Error while handling a message from Client. OpCode: 1100", "store is gone"}));

    // The host goes on, and the later registration of an op code replaced the earlier one.
    const Answer replaced = client.Request(1101, "x");
    EXPECT_EQ(replaced.status, ResponseStatus::Success);
    EXPECT_EQ(replaced.Text(), "second");
}

TEST_F(ServerBehaviourTest, AConnectionHasOneKeyWhateverItsLaterRequestsCarry) {
    Client client = Connect(*host);
    const auto first = client.Exchange();
    // The key is kept and compared as text: 32 hexadecimal characters, not the 16 bytes they would
    // decode to.
    ASSERT_EQ(client.key.size(), 32u);
    EXPECT_EQ(client.key.find_first_not_of("0123456789abcdef"), std::string::npos) << client.key;
    EXPECT_EQ(client.serverEnd->GetExtension<PeerSecurityExtension>()->AesKey, client.key);

    // The same bytes again, even for a request whose body is no key at all.
    const Answer again = client.Request(KelOpCodes::AesKeyRequest, "not a key");
    EXPECT_EQ(again.status, ResponseStatus::Success);
    // The comparison is on the answer as it was sent, still encrypted, and not only on the key
    // inside it.
    EXPECT_EQ(again.data, first);

    // The key belongs to the connection, not to the host: a second client that makes the same
    // exchange gets a different one.
    Client other = Connect(*host);
    other.Exchange();
    EXPECT_NE(other.key, client.key);
}

TEST_F(ServerBehaviourTest, AKeyRequestWithoutAUsableKeyIsRefused) {
    // The second body is well formed and fails on size alone: 171 characters and one padding sign
    // are 172 Base64 characters, or 43 groups of three bytes less one, which is 128 bytes or 1024
    // bits. The third has a document type that declares an entity for use in the modulus.
    const std::vector<std::pair<const char*, std::string>> bodies = {
        {"not XML", "hello"},
        {"a 1024-bit key",
         "<RSAParameters><Modulus>" + std::string(171, 'A') + "=</Modulus><Exponent>AQAB</Exponent></RSAParameters>"},
        {"an entity", "<!DOCTYPE x [<!ENTITY e \"AQAB\">]><RSAParameters><Modulus>&e;</Modulus></RSAParameters>"},
    };
    for (const auto& [what, body] : bodies) {
        // A fresh connection for each body, so that no row depends on what the previous one left
        // behind.
        Client client = Connect(*host);
        const Answer answer = client.Request(KelOpCodes::AesKeyRequest, body);
        EXPECT_EQ(answer.status, ResponseStatus::Error) << what;
        EXPECT_EQ(answer.Text(), "Internal Server Error") << what;
        // A refused request must leave the connection without a key, or sealed requests would pass
        // the key check after a failed exchange.
        EXPECT_FALSE(client.serverEnd->GetExtension<PeerSecurityExtension>()->AesKey) << what;
    }
}

TEST_F(ServerBehaviourTest, PermissionLevelFollowsTheLastMatchingEntry) {
    // The key map-server is listed twice on purpose, with another entry between, so that the first
    // match and the last give different levels.
    host->Permissions = {{"map-server", 5}, {"viewer", 2}, {"map-server", 7}};
    Client client = Connect(*host);
    // Reads the stored level afresh at each call, as every step may change it.
    const auto level = [&] { return client.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel; };
    struct Step {
        const char* key;
        ResponseStatus status;
        std::int32_t answer;  // as an integer, when Success
        std::int32_t stored;
    };
    // The steps share one connection, so their order matters. An empty key changes nothing and
    // asks for the current level, which is 0 at first and 7 after the match. Keys are compared
    // with case, so Map-Server is refused, and a refusal leaves the stored 7 as it was.
    const std::vector<Step> steps = {
        {"", ResponseStatus::Success, 0, 0},           {"unknown", ResponseStatus::Unauthorized, 0, 0},
        {"map-server", ResponseStatus::Success, 7, 7},  // the later of two equal keys
        {"", ResponseStatus::Success, 7, 7},           {"Map-Server", ResponseStatus::Unauthorized, 0, 7},
        {"viewer", ResponseStatus::Success, 2, 2},  // a match may lower the level
    };
    for (const auto& step : steps) {
        const Answer answer = client.Request(KelOpCodes::RequestPermissionLevel, step.key);
        EXPECT_EQ(answer.status, step.status) << step.key;
        if (step.status == ResponseStatus::Success) {
            ASSERT_EQ(answer.data.size(), 4u) << step.key;
            EXPECT_EQ(EndianBinaryReader(answer.data).ReadInt32(), step.answer) << step.key;
        } else {
            EXPECT_EQ(answer.Text(), "Invalid permission key") << step.key;
        }
        EXPECT_EQ(level(), step.stored) << step.key;
    }
}

TEST_F(ServerBehaviourTest, PermissionEntriesAreWrittenKeyEqualsLevel) {
    using Entry = ServerBehaviour::PermissionEntry;
    EXPECT_EQ(Entry::Parse("map-server=5"), (Entry{"map-server", 5}));
    // The last equals sign separates key from level, so a key may contain one itself, and the
    // level may be negative.
    EXPECT_EQ(Entry::Parse("a=b=-3"), (Entry{"a=b", -3}));
    // Each of these lacks a key, a level or the sign between them, or has a level that is not
    // wholly a number, or one beyond 32 bits: 99999999999 is above 2147483647.
    for (const char* bad : {"", "=5", "key=", "key", "key=5x", "key=99999999999"})
        EXPECT_FALSE(Entry::Parse(bad)) << bad;
}

TEST_F(ServerBehaviourTest, PeerGuidIsSixteenBytesInTheStandardLayout) {
    Client client = Connect(*host);
    const Answer answer = client.Request(KelOpCodes::PeerGuidRequest, std::vector<std::uint8_t>{});
    EXPECT_EQ(answer.status, ResponseStatus::Success);
    const auto guid = client.serverEnd->GetExtension<PeerSecurityExtension>()->UniqueGuid;
    ASSERT_EQ(answer.data, std::vector<std::uint8_t>(guid.begin(), guid.end()));
    // Version 4 sits in the high nibble of the third field, stored little-endian.
    EXPECT_EQ(answer.data[7] >> 4, 4);
    // The top two bits of the ninth byte hold the GUID variant, which is binary 10 in the standard
    // layout.
    EXPECT_EQ(answer.data[8] & 0xC0, 0x80);
    const std::string text = PeerSecurityExtension::GuidText(guid);
    // Eight digits, a dash, four digits and another dash come first, so index 14 is the first
    // digit of the third group, where the version is written.
    EXPECT_EQ(text[14], '4');
    char firstByte[3];
    // The first field is four bytes stored in reverse, so the text begins with the byte at index
    // 3. The buffer holds two digits and the terminating zero.
    std::snprintf(firstByte, sizeof firstByte, "%02x", answer.data[3]);
    EXPECT_EQ(text.substr(0, 2), firstByte);  // the first field is little-endian on the wire
}

}  // namespace
}  // namespace zarvo

namespace zarvo {
namespace {

using mastertest::ClientKeyPair;

// The key is made on the worker pool: requests that arrive meanwhile wait for it and all
// get the same bytes, in their order.
TEST_F(ServerBehaviourTest, KeyRequestsDuringTheExchangeWaitForTheOneKey) {
    // Send, unlike Request, returns before the worker pool has been run, which leaves room for a
    // second request while the first is still waiting.
    Client client = Connect(*host);
    const auto first = client.Send(KelOpCodes::AesKeyRequest, [] {
        const std::string xml = ClientKeyPair().PublicXml();
        return std::vector<std::uint8_t>(xml.begin(), xml.end());
    }());
    // This body is no key, yet the request succeeds: it joins the exchange that the first one
    // started and gets that answer.
    const auto second = client.Send(KelOpCodes::AesKeyRequest, std::vector<std::uint8_t>{'x'});
    EXPECT_FALSE(first->received);
    EXPECT_FALSE(second->received);
    client.Settle();
    ASSERT_TRUE(first->received && second->received);
    EXPECT_EQ(first->status, ResponseStatus::Success);
    EXPECT_EQ(second->status, ResponseStatus::Success);
    EXPECT_EQ(first->data, second->data);
    // Decrypting gives the key as UTF-16 little-endian text, which has to equal what the host
    // stored for the connection.
    const auto plain = ClientKeyPair().Decrypt(first->data);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Utf16::DecodeLittleEndian(*plain), client.serverEnd->GetExtension<PeerSecurityExtension>()->AesKey);
}

// An exchange that cannot be queued answers every request waiting for it and leaves
// nothing under way: the next request starts a new exchange instead of waiting for good.
TEST_F(ServerBehaviourTest, AKeyExchangeThatCannotStartAnswersAndCanBeTriedAgain) {
    Client client = Connect(*host);
    // With the pool stopped, queueing the key work throws, so the exchange fails on the host's
    // side although the client's key is good.
    host->Hasher()->Stop();
    const Answer refused = client.Request(KelOpCodes::AesKeyRequest, ClientKeyPair().PublicXml());
    EXPECT_EQ(refused.status, ResponseStatus::Error);
    EXPECT_EQ(refused.Text(), "Internal Server Error");
    EXPECT_EQ(Lines("ServerBehaviour", LogLevel::Error),
              (std::vector<std::string>{"Error while handling a message from Client. OpCode: 32001",
                                        "the worker pool is stopped"}));
    EXPECT_FALSE(client.serverEnd->GetExtension<PeerSecurityExtension>()->KeyExchangeUnderWay);

    auto pool = std::make_shared<PasswordHasher>(PasswordHasher::Manual{});
    host->UseHasher(pool);
    // The order matters: RunQueued does the work and queues its result, and the timer update then
    // hands that result to the host. The lambda holds its own share of the pool, so the pool lives
    // as long as the client may settle.
    client.settle = [pool] {
        pool->RunQueued();
        STimer::Instance().Update(0.0);
    };
    client.Exchange();
    EXPECT_EQ(client.key.size(), 32u);
}

}  // namespace
}  // namespace zarvo
