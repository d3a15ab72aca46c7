// The demo profile factory on a real host: a game server's 32069 read of a logged-in
// user's profile answers the two demo properties, and a host without the profiles module
// installs nothing.
#include "framework/master/profiles/DemoPlayerProfiles.hpp"

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/master/profiles/ProfilesModule.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Client;

// The fixture starts a host with an auth module, the demo component and, if asked, a profiles
// module, then reads the warning log to see whether the factory was installed. A login is staged
// on the server's end of a connection instead of being requested, after which a second, privileged
// client asks for the profile by username.
class DemoPlayerProfilesTest : public mastertest::HostTest {
protected:
    ServerBehaviour& Host(bool withProfiles) {
        ServerBehaviour& host = MakeHost();
        auth = &engine::GameObject::Create("Auth", &host.Owner()).AddComponent<AuthModule>();
        if (withProfiles)
            profiles = &engine::GameObject::Create("Profiles", &host.Owner()).AddComponent<ProfilesModule>();
        engine::GameObject::Create("Demo", &host.Owner()).AddComponent<DemoPlayerProfiles>();
        EXPECT_TRUE(host.StartServer(5000));
        return host;
    }
    std::vector<std::string> Warnings() const { return Lines("DemoPlayerProfiles", LogLevel::Warn); }
    AuthModule* auth = nullptr;
    ProfilesModule* profiles = nullptr;
    // A deque keeps the reference to the player valid when the second client is added.
    std::deque<Client> clients;
};

TEST_F(DemoPlayerProfilesTest, AGameServerReadsTheDemoPropertiesOfAUser) {
    ServerBehaviour& host = Host(true);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Created Demo profile factory"}));
    Client& player = clients.emplace_back(Connect(host));
    auto user = std::make_shared<UserExtension>(player.serverEnd);
    auto account = std::make_shared<mastertest::FakeAccount>();
    account->SetUsername("bob");
    account->SetIsGuest(true);  // guests start from the factory and are never stored
    // The account is loaded and the extension attached before the event fires, so listeners find a
    // complete user named bob on the peer.
    user->Load(account);
    player.serverEnd->AddExtension<IUserExtension>(user);
    auth->TriggerLoggedInEvent(user);
    Client& server = clients.emplace_back(Connect(host));
    server.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = 1;
    const auto answer = server.Request(KelOpCodes::ServerProfileRequest, "bob");
    ASSERT_EQ(answer.status, ResponseStatus::Success);
    std::vector<std::uint8_t> expected{0x00, 0x00, 0x00, 0x02, 0x03, 0x09, 0x00, 0x00, 0x00, 0x04, 0x00,
                                       0x00, 0x00, 0x0A, 0x03, 0x0A, 0x00, 0x00, 0x00, 0x06};
    // The text's characters are appended without a terminating zero. The whole body is compared,
    // so a change in property order or number width fails the test.
    for (char c : std::string("Carrot")) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(answer.data, expected);
}

TEST_F(DemoPlayerProfilesTest, WithoutAProfilesModuleNothingIsInstalled) {
    Host(false);
    EXPECT_TRUE(Warnings().empty());
    // The factory function is static and works without the module; given only a name, it leaves
    // the profile with no client peer.
    const auto profile = DemoPlayerProfiles::CreateProfileInServer("kim");
    EXPECT_EQ(profile->Username, "kim");
    EXPECT_TRUE(profile->ClientPeer.expired());
    // The count is asserted fatally because the lines below index both properties, and it also
    // fixes their order.
    ASSERT_EQ(profile->PropertyCount(), 2);
    EXPECT_EQ(profile->Properties()[0]->Key(), 777);
    EXPECT_EQ(profile->Properties()[1]->Key(), 778);
}

}  // namespace
}  // namespace zarvo
