/*
 * Checks that queued password validations hand back their outcomes, errors included, in the order
 * queued and only once the STimer update runs.
 */
#include "framework/master/host/PasswordHasher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/client/KelSecurity.hpp"
#include "framework/loop/STimer.hpp"

namespace zarvo {
namespace {

class PasswordHasherTest : public ::testing::Test {
protected:
    // The timer is one shared instance, so callbacks left waiting by one test must not run in the
    // next.
    void SetUp() override { STimer::ResetForTests(); }
    void TearDown() override { STimer::ResetForTests(); }
};

TEST_F(PasswordHasherTest, OutcomesAndErrorsAreHandedBackInTheMainLoop) {
    PasswordHasher hasher(PasswordHasher::Manual{});
    const std::string stored = KelSecurity::CreateHash("비밀번호");
    std::vector<std::string> results;
    const auto record = [&](const PasswordHasher::Outcome<bool>& outcome) {
        results.push_back(outcome.value ? (*outcome.value ? "valid" : "invalid") : "error: " + outcome.error);
    };
    hasher.ValidatePassword("비밀번호", stored, record);
    hasher.ValidatePassword("wrong", stored, record);
    // Two parts where a stored hash has three: the outcome then carries no value, only the error
    // text.
    hasher.ValidatePassword("비밀번호", "1000:abc", record);
    EXPECT_EQ(hasher.RunQueued(), 3u);
    EXPECT_TRUE(results.empty());  // nothing before the main loop runs
    STimer::Instance().Update(0.0);
    EXPECT_EQ(results,
              (std::vector<std::string>{"valid", "invalid", "error: Password hash does not have three parts"}));
}

}  // namespace
}  // namespace zarvo
