#pragma once
// The world that the play tests walk through: the master with its spawner and both map
// servers, as ./run.sh starts them, on ports and in a data folder of the test's own, with
// the version file served by the master. Accounts and characters are made through the
// master as the screens would make them; the database is read and written directly for
// what a test sets up before anyone enters or checks afterwards. The servers' whole output
// is printed when a test fails (or with ZARVO_SHOW_OUTPUT=1).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/Connection.hpp"
#include "tests/system/MasterClient.hpp"
#include "tests/system/SpawningMaster.hpp"
#include "tests/system/WindowClient.hpp"
#include "zones/GameOpCodes.hpp"

namespace systemtest {

// A person at the client: the account and the character it plays.
struct Person {
    std::string account, character;
};

// The client script from the title through the log-in window (`account`, `password`) to
// the character list, whose first character it enters; it ends once the world shows `map`.
inline std::string LogInAndEnter(const std::string& account, const std::string& password,
                                 const std::string& map = "Village", int listSeconds = 30) {
    return R"(
until "버전 1.0" 60
until "Connected" 30
until @QuickAuthUi/LoginButton 30
click @QuickAuthUi/LoginButton
until @LoginUi 10
click @LoginUi/Username
text ")" + account + R"("
click @LoginUi/Password
text ")" + password + R"("
click @LoginUi/Button
until @SelectionContent/SelectButton )" + std::to_string(listSeconds) + R"(
click @SelectionContent/SelectButton
until @LoadingText 30
until ")" + map + R"(" 90
)";
}

// Waits for a client that quit by its script, giving it a few rounds of the wait.
inline int Finish(testsupport::ChildProcess& client) { return client.WaitForExit(10); }

class PlayWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(lock_.Held());
        root_ = MakeTempFolder("zarvo-play-world");
        ASSERT_FALSE(root_.empty());
        ASSERT_NO_FATAL_FAILURE(BeforeServersStart());
        ::setenv("ZARVO_DATA_DIR", (root_ / "data").c_str(), 1);
        versionPort_ = FreePort();
        master_ = StartMasterWithSpawner(masterPort_, {"-kelVersionPort", std::to_string(versionPort_)});
        AfterServersStarted();
        ASSERT_TRUE(master_->WaitForOutput("Spawner successfully created")) << master_->Output();
        ASSERT_TRUE(master_->WaitForOccurrences("map spawn status: Finalized", 2)) << master_->Output();
    }
    void TearDown() override {
        ::unsetenv("ZARVO_CONTENT_DIR");
        if (master_ && (HasFailure() || std::getenv("ZARVO_SHOW_OUTPUT"))) {
            // Everything the servers said, to their end.
            master_->Signal(SIGTERM);
            master_->WaitForExit();
            std::cout << master_->Output();
        }
        master_.reset();
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    // Runs in the test's folder before the master starts (environment its servers read).
    virtual void BeforeServersStart() {}
    // A copy of the shipped content in the test's folder, which the servers and clients
    // started from now on read instead; a test changes only what it must make certain.
    std::filesystem::path UseContentCopy() {
        namespace fs = std::filesystem;
        fs::copy(fs::path(ZARVO_SOURCE_DIR) / "content", root_ / "content", fs::copy_options::recursive);
        ::setenv("ZARVO_CONTENT_DIR", (root_ / "content").c_str(), 1);
        return root_ / "content";
    }
    // Runs once the master process is started, before it is waited for.
    virtual void AfterServersStarted() {}

    std::vector<std::string> ClientArgs() const {
        return {"-kelMasterPort", std::to_string(masterPort_), "-kelVersionUrl",
                "http://127.0.0.1:" + std::to_string(versionPort_) + "/mmo/zarvo.txt"};
    }
    std::filesystem::path DatabaseFile() const { return root_ / "data" / "Database.sqlite"; }
    std::string Query(const std::string& sql) const { return QueryOne(DatabaseFile(), sql); }
    void Exec(const std::string& sql) const {
        auto db = engine::sql::Connection::Open(DatabaseFile());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(sql)) << sql;
    }
    // The account and its character of `characterClass`, made through the master.
    void Create(const Person& p, const std::string& password, const std::string& characterClass = "Warrior") {
        MasterClient client;
        ASSERT_TRUE(client.Connect(masterPort_));
        ASSERT_FALSE(client.Register(p.account, password, p.account + "@example.test"));
        ASSERT_TRUE(client.LogIn(p.account, password).account);
        const Answer made = client.Request(zarvo::GameOpCodes::PlayerCreateCharacter,
                                           zarvo::EncodeGameBody(zarvo::CharacterCreatePacket{characterClass, p.character}));
        ASSERT_EQ(made.status, zarvo::ResponseStatus::Success) << made.text;
    }

    SpawnPortsLock lock_;
    std::filesystem::path root_;
    int masterPort_ = 0;
    int versionPort_ = 0;
    std::unique_ptr<testsupport::ChildProcess> master_;
};

}  // namespace systemtest
