// The checked handlers of the op-code table: the permission level and the connection key
// are checked, and the body decoded into its form, before a typed handler runs.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/master/host/OpCodeHandler.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/master/host/ServerBehaviour.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;

// Both handlers do nothing but record the decoded value they were given and answer Success, so an
// empty peerIds or maps after a request proves that the request was turned away before its typed
// handler ran.
class OpCodeHandlerTest : public mastertest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host = &MakeHost();
        ASSERT_TRUE(host->StartServer(5000));
        host->SetHandler(OpCodeHandler<KelOpCodes::GetPeerAccountInfo, std::int32_t>(
            [this](const auto& message, std::int32_t id) {
                peerIds.push_back(id);
                message->Respond(id, ResponseStatus::Success);
            },
            RequiredLevel{&level, "Needs a game server"}));
        // No RequiredLevel is given here. What guards this op code is the connection key, because
        // its StringDictionary body travels sealed.
        host->SetHandler(OpCodeHandler<KelOpCodes::LogIn, StringDictionary>(
            [this](const auto& message, const StringDictionary& data) {
                maps.push_back(data);
                message->Respond(ResponseStatus::Success);
            }));
    }
    // Writes the level straight into the peer's security extension, so a test needs no
    // permission-key request to raise or lower it.
    void SetLevel(const Client& client, std::int32_t value) {
        client.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = value;
    }

    ServerBehaviour* host = nullptr;
    // The account handler is registered with the address of this field rather than its value, so
    // the field has to outlive the handler, and a test may change the requirement after SetUp.
    std::int32_t level = 1;
    std::vector<std::int32_t> peerIds;
    std::vector<StringDictionary> maps;
};

TEST_F(OpCodeHandlerTest, TheLevelIsCheckedBeforeTheBodyIsRead) {
    Client client = Connect(*host);
    const std::vector<std::uint8_t> seven{0, 0, 0, 7};
    const std::vector<std::uint8_t> three{0, 0, 7};
    struct Case {
        const char* what;
        std::int32_t peerLevel;
        std::vector<std::uint8_t> body;
        ResponseStatus status;
        std::string text;
    };
    // The second row decides the order of the checks: the peer is below the level and its body is
    // one byte short, and the answer is Unauthorized, not Error. The last two rows pass the level
    // check and then fail on length, with 3 and 5 bytes where an integer takes 4.
    const std::vector<Case> cases = {
        {"below the level, a good body", 0, seven, ResponseStatus::Unauthorized, "Needs a game server"},
        {"below the level, a bad body", 0, three, ResponseStatus::Unauthorized, "Needs a game server"},
        {"at the level, a short integer", 1, three, ResponseStatus::Error, "Internal Server Error"},
        {"at the level, a long integer", 1, {0, 0, 0, 7, 0}, ResponseStatus::Error, "Internal Server Error"},
    };
    for (const auto& c : cases) {
        SetLevel(client, c.peerLevel);
        const Answer answer = client.Request(KelOpCodes::GetPeerAccountInfo, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(answer.Text(), c.text) << c.what;
    }
    EXPECT_TRUE(peerIds.empty());
    // A malformed body logs two Error lines, the general one and then the detail, so index 1 is
    // the detail of the three-byte body. The two refusals for the level come earlier and log
    // nothing at Error, or the index would be off.
    EXPECT_EQ(Lines("ServerBehaviour", LogLevel::Error).at(1),
              "The body of GetPeerAccountInfo (32031) is malformed: an integer body is 4 bytes, not 3");

    // The module's setting is read at each request.
    level = 5;
    SetLevel(client, 5);
    const Answer answer = client.Request(KelOpCodes::GetPeerAccountInfo, seven);
    EXPECT_EQ(answer.status, ResponseStatus::Success);
    EXPECT_EQ(peerIds, std::vector<std::int32_t>{7});
}

TEST_F(OpCodeHandlerTest, ASealedBodyNeedsTheKeyAndMustOpen) {
    Client client = Connect(*host);
    // This body is no envelope either, yet the answer is Unauthorized: the missing key is noticed
    // before any decoding is tried.
    const Answer insecure = client.Request(KelOpCodes::LogIn, "no key yet");
    EXPECT_EQ(insecure.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(insecure.Text(), "Insecure request");

    client.Exchange();
    const Answer garbage = client.Request(KelOpCodes::LogIn, "not an envelope");
    EXPECT_EQ(garbage.status, ResponseStatus::Error);
    EXPECT_EQ(garbage.Text(), "Internal Server Error");
    const auto errors = Lines("ServerBehaviour", LogLevel::Error);
    // Both lines belong to the garbage body; the insecure request before it added none at this
    // level.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Error while handling a message from Client. OpCode: 32024");
    EXPECT_TRUE(errors[1].starts_with("The body of LogIn (32024) is malformed: ")) << errors[1];
    EXPECT_TRUE(maps.empty());

    const Answer opened = client.Request(KelOpCodes::LogIn, client.Envelope({{"username", "kim"}, {"password", "pw"}}));
    EXPECT_EQ(opened.status, ResponseStatus::Success);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].at("username"), "kim");
}

TEST_F(OpCodeHandlerTest, ARegistrationThatDisagreesWithTheTableIsRefused) {
    const auto noop = [](const auto&, std::int32_t) {};
    // The constructor itself throws, so a wrong registration fails before any request arrives.
    // GetPeerAccountInfo without a level is refused, and so is ClientProfileRequest with one.
    EXPECT_THROW((OpCodeHandler<KelOpCodes::GetPeerAccountInfo, std::int32_t>(noop)), std::logic_error);
    EXPECT_THROW((OpCodeHandler<KelOpCodes::ClientProfileRequest, std::int32_t>(noop, RequiredLevel{&level, "x"})),
                 std::logic_error);
}

}  // namespace
}  // namespace zarvo
