// The profiles module through in-memory peers, a manual clock and an in-memory profile
// store: restore at log-in, debounced saves and pushes, a quick reconnection, unloading,
// guests, and the game servers' reads and batches with their permission level.
#include "framework/master/profiles/ProfilesModule.hpp"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/GameObject.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/accounts/UserExtension.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/master/profiles/SceneProfileFactory.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableString.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo {
namespace {

using mastertest::Answer;
using mastertest::Client;
using Bytes = std::vector<std::uint8_t>;

// Profiles as whole-profile bytes by user name; answers on the next frame.
class FakeProfiles final : public IProfilesDatabase {
public:
    // A user without an entry gets one made from the profile as it stands, so the defaults land in
    // stored without adding to saves. The profile itself is filled only when the deferred callback
    // runs.
    void RestoreProfile(const ProfilePtr& profile, DoneCallback done) override {
        ++restores;
        const auto it = stored.find(profile->Username);
        if (it == stored.end()) stored[profile->Username] = profile->ToBytes();
        // Copied now, so a save that comes before the callback cannot change what this restore
        // delivers.
        const Bytes bytes = stored[profile->Username];
        STimer::ExecuteOnMainThread([profile, bytes, done] {
            profile->FromBytes(bytes);
            done({});
        });
    }
    // The bytes are stored at once and only the completion waits for the main thread, so saves
    // counts calls, not finished saves.
    void UpdateProfile(const ProfilePtr& profile, DoneCallback done) override {
        ++saves;
        stored[profile->Username] = profile->ToBytes();
        STimer::ExecuteOnMainThread([done] { done({}); });
    }
    std::map<std::string, Bytes> stored;
    int restores = 0;
    int saves = 0;
};

class ProfilesModuleTest : public mastertest::HostTest {
protected:
    // The store, both modules and the factory are in place before the host starts, so no
    // connection can meet a host that is only half set up.
    void SetUp() override {
        HostTest::SetUp();
        Kel::Server().DbAccessors.SetAccessor<IProfilesDatabase>(store);
        host = &MakeHost();
        auth = &engine::GameObject::Create("Auth", &host->Owner()).AddComponent<AuthModule>();
        profiles = &engine::GameObject::Create("Profiles", &host->Owner()).AddComponent<ProfilesModule>();
        // Each entry reads as key, type and default: key 1 is a number starting at 100, which the
        // tests use as coins, and key 2 is a string.
        profiles->Factory = SceneProfileFactory({"1:int:100", "2:string:초보"});
        ASSERT_TRUE(host->StartServer(5000));
    }
    // The accessor is reached through Kel::Server() and not through the fixture, so this test's
    // store is taken out by hand before the base class tears down.
    void TearDown() override {
        Kel::Server().DbAccessors.SetAccessor<IProfilesDatabase>(nullptr);
        HostTest::TearDown();
    }

    // Builds the log-in without the account protocol: the user extension goes onto the server's
    // end of the connection first, then the module's event is raised with it. The restore is only
    // started here, so a stored user's values are settled after a later frame.
    Client& LogIn(const std::string& name, bool guest = false) {
        Client& client = clients.emplace_back(Connect(*host));
        auto user = std::make_shared<UserExtension>(client.serverEnd);
        auto account = std::make_shared<mastertest::FakeAccount>();
        account->SetUsername(name);
        account->SetIsGuest(guest);
        user->Load(account);
        client.serverEnd->AddExtension<IUserExtension>(user);
        auth->TriggerLoggedInEvent(user);
        // Every logged-in client adds to the same vector, so its size is the number of pushes over
        // all connections.
        client.peer->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            if (message->OpCode() == KelOpCodes::UpdateClientProfile) pushes.push_back(message->AsBytes());
        });
        return client;
    }
    // The log-out event needs the user extension of the peer, so it is raised first; the
    // connection is marked as closed before its Disconnected event tells the listeners.
    void LogOut(Client& client) {
        auth->TriggerLoggedOutEvent(client.serverEnd->GetExtension<IUserExtension>());
        client.serverEnd->SetConnected(false);
        client.serverEnd->Disconnected().Invoke(client.serverEnd);
    }
    // One frame `seconds` after the previous one, then delivery of what was sent.
    void Frame(double seconds = 0) {
        STimer::Instance().Update(seconds);
        for (Client& client : clients) client.Pump();
    }
    // Dereferences without a check, so the named user must have a loaded profile at this moment.
    ObservableInt& Coins(const std::string& name) { return *profiles->GetProfile(name)->GetProperty<ObservableInt>(1); }
    Answer ClientProfile(Client& client) { return client.Request(KelOpCodes::ClientProfileRequest, 2); }
    // The level is written straight onto the connection. No user is attached, so what such a peer
    // may do rests on its level alone.
    Client& GameServer(std::int32_t level) {
        Client& server = clients.emplace_back(Connect(*host));
        server.serverEnd->GetExtension<PeerSecurityExtension>()->PermissionLevel = level;
        return server;
    }
    // Layout of a batch: the entry count, then for each entry the name, the block's length and the
    // block. The length lets a reader step over a block it cannot use and find the next entry.
    static Bytes Batch(const std::vector<std::pair<std::string, Bytes>>& entries) {
        EndianBinaryWriter writer;
        writer.Write(static_cast<std::int32_t>(entries.size()));
        for (const auto& [name, block] : entries) {
            writer.Write(std::string_view(name));
            writer.Write(static_cast<std::int32_t>(block.size()));
            writer.Write(std::span<const std::uint8_t>(block));
        }
        return writer.TakeBytes();
    }
    // Setting the value on a throwaway profile marks it as changed, so GetUpdates yields a block
    // holding key 1 alone.
    static Bytes CoinsUpdate(std::int32_t coins) {
        ObservableServerProfile source("");
        source.AddProperty<ObservableInt>(1).Set(coins);
        return source.GetUpdates();
    }

    std::shared_ptr<FakeProfiles> store = std::make_shared<FakeProfiles>();
    ServerBehaviour* host = nullptr;
    AuthModule* auth = nullptr;
    ProfilesModule* profiles = nullptr;
    // A deque, because LogIn and GameServer return references to its elements and emplace_back at
    // the end of a deque leaves those valid.
    std::deque<Client> clients;
    std::vector<Bytes> pushes;
};

TEST_F(ProfilesModuleTest, ChangesAreSavedOnceAndPushedOnceWithinAnInterval) {
    Client& bob = LogIn("Bob");
    const Answer first = ClientProfile(bob);  // waits for the restore
    ASSERT_EQ(first.status, ResponseStatus::Success);
    ObservableServerProfile mirror("Bob");
    // The mirror needs the factory's keys and types before FromBytes, as it has nothing else to
    // place the received values in.
    mirror.AddProperty<ObservableInt>(1);
    mirror.AddProperty<ObservableString>(2);
    mirror.FromBytes(first.data);
    EXPECT_EQ(mirror.GetProperty<ObservableString>(2)->Value(), "초보");
    EXPECT_EQ(store->saves, 0);  // the restore stored the defaults itself

    Coins("Bob").Add(5);
    Coins("Bob").Add(5);
    Frame();  // the next frame pushes both changes in one update
    ASSERT_EQ(pushes.size(), 1u);
    mirror.ApplyUpdates(pushes[0]);
    EXPECT_EQ(mirror.GetProperty<ObservableInt>(1)->Value(), 110);
    // The save waits for its interval: 0.5 s after the push nothing is stored, and at 0.5 + 0.6 =
    // 1.1 s both changes go out as one save.
    Frame(0.5);
    EXPECT_EQ(store->saves, 0);
    Frame(0.6);
    EXPECT_EQ(store->saves, 1);
    EXPECT_TRUE(profiles->GetProfile("Bob")->UnsavedProperties.empty());
    // Nothing has changed since, so a further 2 s bring neither a save nor a push.
    Frame(2);
    EXPECT_EQ(store->saves, 1);
    EXPECT_EQ(pushes.size(), 1u);
}

TEST_F(ProfilesModuleTest, AQuickReconnectionKeepsTheProfileAndALateOneRestoresIt) {
    Client& first = LogIn("Bob");
    Frame();
    Coins("Bob").Set(7);
    const auto profile = profiles->GetProfile("Bob");
    LogOut(first);
    Client& second = LogIn("Bob");  // before the save and the unload
    // Compares pointers: the new connection takes over the same object, so the unsaved 7 is kept
    // without a second restore.
    EXPECT_EQ(profiles->GetProfile("Bob"), profile);
    EXPECT_EQ(Coins("Bob").Value(), 7);
    EXPECT_EQ(store->restores, 1);
    EXPECT_EQ(ClientProfile(second).status, ResponseStatus::Success);
    Coins("Bob").Add(1);
    Frame();
    // The first client is still pumped by Frame and reports into the same vector, so a count of
    // one rules out delivery to both.
    EXPECT_EQ(pushes.size(), 1u);  // to the new connection only
    // Longer than the 1.5 + 21 = 22.5 s after which the logged-out profile is gone below, so an
    // unload left over from the first log-out would show here.
    Frame(25);
    ASSERT_NE(profiles->GetProfile("Bob"), nullptr);  // still logged in

    LogOut(second);
    Frame(1.5);  // the pending save still runs
    Frame(21);
    EXPECT_EQ(profiles->GetProfile("Bob"), nullptr);
    LogIn("Bob");
    Frame();
    EXPECT_EQ(store->restores, 2);
    // 7 + 1 = 8 comes back through the stored bytes, since the module had already let go of the
    // old object.
    EXPECT_EQ(Coins("Bob").Value(), 8);
}

TEST_F(ProfilesModuleTest, GuestsStartFromDefaultsAndAreNotSaved) {
    Client& guest = LogIn("Guest-1", true);
    // No frame is needed before this, because a guest's profile does not wait for the store.
    Coins("Guest-1").Set(1);
    Frame(2);
    EXPECT_EQ(store->saves, 0);
    EXPECT_EQ(store->restores, 0);
    LogOut(guest);
    Frame(21);
    LogIn("Guest-1", true);
    // Neither the 1 set earlier nor a stored value survives the unload, so the factory's 100 is
    // back.
    EXPECT_EQ(Coins("Guest-1").Value(), 100);
}

TEST_F(ProfilesModuleTest, GameServersNeedALevelAndBatchesSkipWhatTheyCannotUse) {
    LogIn("Bob");
    LogIn("Kim");
    Frame();
    Client& plain = GameServer(0);
    const Answer refused = plain.Request(KelOpCodes::ServerProfileRequest, "Bob");
    EXPECT_EQ(refused.status, ResponseStatus::Unauthorized);
    EXPECT_EQ(refused.Text(), "Invalid permission level");
    // A batch has no answer to check, so its refusal shows only in the coins staying at 100.
    plain.Send(KelOpCodes::UpdateServerProfile, Batch({{"Bob", CoinsUpdate(1)}}));
    Frame();
    EXPECT_EQ(Coins("Bob").Value(), 100);

    Client& server = GameServer(1);
    EXPECT_EQ(server.Request(KelOpCodes::ServerProfileRequest, "Bob").status, ResponseStatus::Success);
    const Answer missing = server.Request(KelOpCodes::ServerProfileRequest, "Lee");
    EXPECT_EQ(missing.status, ResponseStatus::Failed);
    EXPECT_TRUE(missing.data.empty());

    // Unknown user, a broken block and an unknown key are skipped; the later entries apply.
    Bytes unknownKey = Batch({});
    {
        // Key 9 is not among the factory's properties, while key 1 is. Kim reaching 250 shows that
        // an unknown key does not cost the rest of its block.
        ObservableServerProfile source("");
        source.AddProperty<ObservableInt>(9).Set(3);
        source.AddProperty<ObservableInt>(1).Set(250);
        unknownKey = source.GetUpdates();
    }
    // Lee has no profile and Bob's first block is no usable update, yet both are framed correctly,
    // so the reader still finds Kim's entry and Bob's second one, which sets 200.
    server.Send(
        KelOpCodes::UpdateServerProfile,
        Batch({{"Lee", CoinsUpdate(1)}, {"Bob", Bytes{0, 0, 0, 9}}, {"Kim", unknownKey}, {"Bob", CoinsUpdate(200)}}));
    Frame();
    EXPECT_EQ(Coins("Kim").Value(), 250);
    EXPECT_EQ(Coins("Bob").Value(), 200);

    // A framing error ends the batch there.
    Bytes broken = Batch({{"Bob", CoinsUpdate(300)}, {"Kim", CoinsUpdate(300)}});
    // Cutting two bytes leaves Kim's block shorter than its stated length. Bob's entry lies before
    // the cut and is applied, so he gets 300 while Kim stays at 250.
    broken.resize(broken.size() - 2);
    server.Send(KelOpCodes::UpdateServerProfile, broken);
    Frame();
    EXPECT_EQ(Coins("Bob").Value(), 300);
    EXPECT_EQ(Coins("Kim").Value(), 250);
}

TEST_F(ProfilesModuleTest, APeerWithoutAProfileIsRefused) {
    // Connected but not logged in, so there is no user whose profile could be looked up.
    Client stranger = Connect(*host);
    const Answer answer = ClientProfile(stranger);
    EXPECT_EQ(answer.status, ResponseStatus::Failed);
    EXPECT_EQ(answer.Text(), "Profile not found");
}

}  // namespace
}  // namespace zarvo
