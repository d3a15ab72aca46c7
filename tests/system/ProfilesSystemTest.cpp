// Profiles over the real master with the document-database stores: a client fills its
// profile, a game server (a connection with a permission level) changes it in one batch,
// the master pushes the changes to the client and saves them to "profiles.db", and a
// second master on the same data folder restores them at the next log-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/crypto/Base64.hpp"
#include "engine/sql/Connection.hpp"
#include "framework/client/KelProfilesClient.hpp"
#include "framework/client/KelProfilesServer.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableString.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/system/MasterClient.hpp"
#include "tests/system/MasterProcess.hpp"

namespace systemtest {
namespace {

using zarvo::ObservableInt;
using zarvo::ObservableServerProfile;
using zarvo::ObservableString;

constexpr const char* kScene = R"({
  "objects": [
    {
      "name": "MasterServer",
      "components": [
        {"type": "MasterServerBehaviour", "fields": {"Port": 5000, "Permissions": ["game-server-key=1"]}},
        {"type": "FileDbFactory"}
      ],
      "children": [
        {"name": "AuthModule", "components": [{"type": "AuthModule"}]},
        {"name": "ProfilesModule", "components": [{"type": "ProfilesModule", "fields": {
          "Properties": ["1:int:100", "2:string:초보"],
          "SaveProfileInterval": 0.2
        }}]}
      ]
    }
  ]
})";

constexpr const char* kMongoScene = R"({
  "objects": [
    {
      "name": "MasterServer",
      "components": [{"type": "MasterServerBehaviour"}, {"type": "MongoDbFactory"}],
      "children": [{"name": "AuthModule", "components": [{"type": "AuthModule"}]}]
    }
  ]
})";

std::shared_ptr<ObservableServerProfile> NewProfile(const std::string& name) {
    auto profile = std::make_shared<ObservableServerProfile>(name);
    profile->AddProperty<ObservableInt>(1, 100);
    profile->AddProperty<ObservableString>(2, "초보");
    return profile;
}

int Coins(const ObservableServerProfile& profile) { return profile.GetProperty<ObservableInt>(1)->Value(); }
std::string Title(const ObservableServerProfile& profile) { return profile.GetProperty<ObservableString>(2)->Value(); }

bool Succeeds(const std::function<void(zarvo::SuccessCallback)>& request) {
    auto result = std::make_shared<Outcome<std::string>>();
    request([result](bool ok, const std::optional<std::string>& error) {
        result->Set(ok ? std::string() : error.value_or("(no text)"));
    });
    EXPECT_TRUE(PumpUntil([&] { return result->done; }));
    EXPECT_EQ(result->value, "");
    return result->done && result->value.empty();
}

// The Data of the user's stored profile document, or empty.
std::string StoredData(const std::filesystem::path& file, const std::string& username) {
    auto db = engine::sql::Connection::Open(file);
    if (!db) return {};
    auto statement =
        db->Prepare("SELECT json_extract(doc,'$.Data') FROM profiles WHERE json_extract(doc,'$.Username')=?1");
    if (!statement || !statement->BindText(1, username) || !statement->Step() || !statement->HasRow()) return {};
    return statement->GetText(0);
}

class ProfilesSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(content.Path() / "scenes");
        // The tables every start checks, from the sample content.
        std::filesystem::copy(ZARVO_SOURCE_DIR "/content/csv", content.Path() / "csv");
        std::ofstream(content.Path() / "scenes" / "ProfilesMaster.json") << kScene;
        std::ofstream(content.Path() / "scenes" / "MongoMaster.json") << kMongoScene;
        ::setenv("ZARVO_CONTENT_DIR", content.Path().c_str(), 1);
    }
    std::unique_ptr<MasterProcess> Start() {
        auto master =
            std::make_unique<MasterProcess>(std::vector<std::string>{"-kelLoadScene", "ProfilesMaster"}, data.Path());
        EXPECT_TRUE(master->Started()) << master->Output();
        return master;
    }

    engine::sql::test::TempFolder content, data;
};

TEST_F(ProfilesSystemTest, GameServerChangesArePushedSavedAndRestoredAfterARestart) {
    {
        auto master = Start();
        ASSERT_TRUE(master->Started());
        MasterClient player;
        ASSERT_TRUE(player.Connect(master->Port()));
        ASSERT_EQ(player.Register("alice", "secret-1", "alice@example.com"), std::nullopt);
        ASSERT_NE(player.LogIn("alice", "secret-1").account, nullptr);
        zarvo::KelProfilesClient profiles(player.Socket());
        auto mine = NewProfile("alice");
        ASSERT_TRUE(Succeeds([&](auto done) { profiles.GetProfileValues(mine, done); }));
        EXPECT_EQ(Coins(*mine), 100);

        MasterClient gameServer;
        ASSERT_TRUE(gameServer.Connect(master->Port()));
        auto level = std::make_shared<Outcome<std::optional<std::int32_t>>>();
        zarvo::Kel::Security().RequestPermissionLevel(
            "game-server-key", [level](auto granted, const auto&) { level->Set(granted); }, gameServer.Socket());
        ASSERT_TRUE(PumpUntil([&] { return level->done; }));
        ASSERT_EQ(level->value, 1);
        zarvo::KelProfilesServer server(gameServer.Socket());
        auto theirs = NewProfile("alice");
        ASSERT_TRUE(Succeeds([&](auto done) { server.FillProfileValues(theirs, done); }));
        // Three changes within one batch interval travel in one batch.
        theirs->GetProperty<ObservableInt>(1)->Add(5);
        theirs->GetProperty<ObservableInt>(1)->Add(5);
        theirs->GetProperty<ObservableString>(2)->Set("기사");

        ASSERT_TRUE(PumpUntil([&] { return Coins(*mine) == 110 && Title(*mine) == "기사"; }))
            << Coins(*mine) << " " << Title(*mine);
        // The save lands shortly after: the stored bytes are the changed profile's.
        const std::string expected = engine::crypto::Base64::Encode(mine->ToBytes());
        ASSERT_TRUE(PumpUntil([&] { return StoredData(data.Path() / "profiles.db", "alice") == expected; }));
        EXPECT_EQ(master->Stop(), 0) << master->Output();
    }
    auto master = Start();
    ASSERT_TRUE(master->Started());
    MasterClient player;
    ASSERT_TRUE(player.Connect(master->Port()));
    ASSERT_NE(player.LogIn("alice", "secret-1").account, nullptr);
    zarvo::KelProfilesClient profiles(player.Socket());
    auto restored = NewProfile("alice");
    ASSERT_TRUE(Succeeds([&](auto done) { profiles.GetProfileValues(restored, done); }));
    EXPECT_EQ(Coins(*restored), 110);
    EXPECT_EQ(Title(*restored), "기사");
}

TEST_F(ProfilesSystemTest, AMongoStoreThatCannotReachItsServerRefusesTheStart) {
    ::setenv("ZARVO_DATA_DIR", data.Path().c_str(), 1);
    const std::string uri = "mongodb://master:s3cret-pass@127.0.0.1:1/?serverSelectionTimeoutMS=300";
    testsupport::ChildProcess master({ZARVO_BINARY, "-batchmode", "-kelStartMaster", "-kelMasterPort",
                                      std::to_string(FreePort()), "-kelLoadScene", "MongoMaster",
                                      "-kelDbConnectionString", uri});
    EXPECT_NE(master.WaitForExit(), 0) << master.Output();
    EXPECT_NE(master.Output().find("MongoDbFactory: the MongoDB server of the connection string from the command "
                                   "line cannot be used"),
              std::string::npos)
        << master.Output();
    EXPECT_EQ(master.Output().find("s3cret-pass"), std::string::npos) << master.Output();
    EXPECT_EQ(master.Output().find("Started on port"), std::string::npos);
}

}  // namespace
}  // namespace systemtest
