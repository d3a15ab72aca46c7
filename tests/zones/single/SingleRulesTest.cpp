// The single-server path's rules without a network: account and character names, the
// password digest the client sends, and the login limits on a manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zones/single/LoginLimits.hpp"
#include "zones/single/NetworkManagerMMO.hpp"

namespace zarvo::test {
namespace {

struct NameCase {
    std::string name;
    bool allowed;
};

TEST(SingleRulesTest, AccountNamesAreShortWordCharacters) {
    // The accepted characters include the underscore but not Hangul, so "Kim_7" passes and "용사"
    // fails. Character names have it the other way round.
    const std::vector<NameCase> cases{
        {"ann", true},
        {"Kim_7", true},
        {"abcdefghijklmnop", true},    // 16
        {"abcdefghijklmnopq", false},  // 17
        {"", false},
        {"an n", false},
        {"ann!", false},
        {"용사", false},
        {"ann\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NetworkManagerMMO::IsAllowedAccountName(c.name, 16), c.allowed) << c.name;
}

TEST(SingleRulesTest, CharacterNamesAreThreeToSixteenLettersDigitsOrHangul) {
    // The upper limit of 16 is passed in and counts characters, not bytes. The lower limit of
    // three is the function's own: "ab" fails although it stays under 16.
    const std::vector<NameCase> cases{
        {"abc", true},
        {"Knight7", true},
        {"용사단", true},
        {"abcdefghijklmnop", true},    // 16
        {"abcdefghijklmnopq", false},  // 17
        {"ab", false},
        {"my hero", false},
        {"ab!", false},
        {"abc_", false},       // not in the whitelist, though no forbidden sign
        {"ㄱㄴㄷ", false},     // Hangul letters, not syllables
        {"abc\t", false},
        {"Ünter", false},
        {"용사용사용사용사용사용사용사용사", true},    // 16 syllables, 48 bytes
        {"용사용사용사용사용사용사용사용사용", false},  // 17
    };
    for (const auto& c : cases) EXPECT_EQ(NetworkManagerMMO::IsAllowedCharacterName(c.name, 16), c.allowed) << c.name;
}

TEST(SingleRulesTest, ThePasswordTravelsAsTheSaltedDigestInUpperCaseHex) {
    // PBKDF2-HMAC-SHA1, 10000 rounds, 20 bytes, salt "go_quirm_58_vend" + the account.
    EXPECT_EQ(NetworkManagerMMO::PasswordDigest("ann", "secret1"), "6D639D6761A6DAB779FB91F3C5B4B1FB7975F2FD");
    // The password is hashed by its bytes, so this digest depends on the source file staying in
    // UTF-8.
    EXPECT_EQ(NetworkManagerMMO::PasswordDigest("Kim_7", "비밀"), "27057F39D82B131F496F3D2F9FBA784317613843");
    EXPECT_NE(NetworkManagerMMO::PasswordDigest("bob", "secret1"), NetworkManagerMMO::PasswordDigest("ann", "secret1"))
        << "the account salts the digest";
}

TEST(SingleRulesTest, FailedLoginsBlockTheAddressAndTheAccountForAWindow) {
    single::LoginLimits limits;  // 5 a minute
    // Four failures at seconds 10, 11, 12 and 13 stay one below the limit; the one at 14 is the
    // fifth.
    for (int i = 0; i < 4; ++i) limits.Failed("10.0.0.1", "ann", 10.0 + i);
    EXPECT_FALSE(limits.Blocked("10.0.0.1", "ann", 14));
    limits.Failed("10.0.0.1", "ann", 14);
    EXPECT_TRUE(limits.Blocked("10.0.0.1", "ann", 15)) << "the address and the account";
    // Failures are counted for the address and for the account separately, and either count is
    // enough to block. A pair in which both are new is let through.
    EXPECT_TRUE(limits.Blocked("10.0.0.1", "bob", 15)) << "the address, for any account";
    EXPECT_TRUE(limits.Blocked("10.0.0.2", "ann", 15)) << "the account, from any address";
    EXPECT_FALSE(limits.Blocked("10.0.0.2", "bob", 15));
    // The window is 60 seconds long. At 69.5 the failure of second 10 is 59.5 old and all five
    // still count; at 70.5 it has dropped out and the four from 11 to 14 are too few.
    EXPECT_TRUE(limits.Blocked("10.0.0.1", "ann", 69.5)) << "five within the minute";
    EXPECT_FALSE(limits.Blocked("10.0.0.1", "ann", 70.5)) << "the first failure left the window";
}

TEST(SingleRulesTest, NewAccountsPerAddressAreCountedInTheirWindow) {
    single::LoginLimits limits;  // 3 an hour
    // MayCreate asks without counting and Created does the counting, so a caller needs both. The
    // accounts are recorded at seconds 0, 1 and 2.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limits.MayCreate("10.0.0.1", i));
        limits.Created("10.0.0.1", i);
    }
    EXPECT_FALSE(limits.MayCreate("10.0.0.1", 100));
    EXPECT_TRUE(limits.MayCreate("10.0.0.2", 100));
    // At 3600.5 the account of second 0 is older than an hour. Two remain in the window, so one
    // more is allowed.
    EXPECT_TRUE(limits.MayCreate("10.0.0.1", 3600.5));
}

}  // namespace
}  // namespace zarvo::test
