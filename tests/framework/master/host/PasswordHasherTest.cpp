#include "framework/master/host/PasswordHasher.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "framework/client/KelSecurity.hpp"
#include "framework/loop/STimer.hpp"

namespace zarvo {
namespace {

class PasswordHasherTest : public ::testing::Test {
protected:
    void SetUp() override { STimer::ResetForTests(); }
    void TearDown() override { STimer::ResetForTests(); }
};

TEST_F(PasswordHasherTest, WorkRunsOnAWorkerThreadAndStopJoinsIt) {
    PasswordHasher hasher(2);
    EXPECT_EQ(hasher.Threads(), 2);
    const std::string stored = KelSecurity::CreateHash("비밀번호");
    std::promise<std::thread::id> ranOn;
    auto ran = ranOn.get_future();
    std::vector<std::string> results;
    hasher.Run<int>([&] {
        ranOn.set_value(std::this_thread::get_id());
        return 7;
    }, [&](PasswordHasher::Outcome<int> outcome) { results.push_back("value " + std::to_string(*outcome.value)); });
    EXPECT_NE(ran.get(), std::this_thread::get_id());
    hasher.Stop();  // joins: the posted outcomes are queued for the main loop, and dropped
    STimer::Instance().Update(0.0);
    EXPECT_TRUE(results.empty());
}

TEST_F(PasswordHasherTest, OutcomesAndErrorsAreHandedBackInTheMainLoop) {
    PasswordHasher hasher(PasswordHasher::Manual{});
    const std::string stored = KelSecurity::CreateHash("비밀번호");
    std::vector<std::string> results;
    const auto record = [&](const PasswordHasher::Outcome<bool>& outcome) {
        results.push_back(outcome.value ? (*outcome.value ? "valid" : "invalid") : "error: " + outcome.error);
    };
    hasher.ValidatePassword("비밀번호", stored, record);
    hasher.ValidatePassword("wrong", stored, record);
    hasher.ValidatePassword("비밀번호", "1000:abc", record);
    EXPECT_EQ(hasher.RunQueued(), 3u);
    EXPECT_TRUE(results.empty());  // nothing before the main loop runs
    STimer::Instance().Update(0.0);
    EXPECT_EQ(results, (std::vector<std::string>{"valid", "invalid", "error: Password hash does not have three parts"}));
}

TEST_F(PasswordHasherTest, NothingRunsOrComesBackAfterStop) {
    auto hasher = std::make_unique<PasswordHasher>(PasswordHasher::Manual{});
    int delivered = 0;
    hasher->CreateHash("pw", [&](PasswordHasher::Outcome<std::string>) { ++delivered; });
    EXPECT_EQ(hasher->RunQueued(), 1u);  // its outcome waits for the main loop
    hasher->CreateHash("pw", [&](PasswordHasher::Outcome<std::string>) { ++delivered; });
    hasher.reset();  // stops: the queued job is discarded, the posted outcome dropped
    STimer::Instance().Update(0.0);
    EXPECT_EQ(delivered, 0);
}

TEST_F(PasswordHasherTest, ThreadsDefaultToTheHardwareLessOne) {
    EXPECT_GE(PasswordHasher::DefaultThreads(), 1);
    PasswordHasher hasher(0);
    EXPECT_EQ(hasher.Threads(), PasswordHasher::DefaultThreads());
}

}  // namespace
}  // namespace zarvo
