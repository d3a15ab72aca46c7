// Store receipts and their keys: a signed receipt verifies with its public key alone and
// gives its fields back; anything else is refused as malformed or forged. The stand-in's key
// pair is written owner-only at the first start and read again afterwards; a map server
// takes the deployment's public key before the data folder's.
#include "engine/store/StoreReceipt.hpp"

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "engine/crypto/Base64.hpp"
#include "engine/store/StoreKeys.hpp"
#include "tests/engine/sql/TempFolder.hpp"

#include <gtest/gtest.h>

namespace engine::store {
namespace {

using crypto::Ed25519;

std::string Swap(std::string text, std::size_t at) {
    text[at] = text[at] == 'A' ? 'B' : 'A';
    return text;
}

TEST(StoreReceipt, OnlyAnUnchangedReceiptOfTheKeyVerifies) {
    const auto pair = Ed25519::Generate();
    const auto other = Ed25519::Generate();
    ASSERT_TRUE(pair && other);
    const StoreReceipt receipt{"zarvo_gold_52000", "0f8e0c9a-1b2c-4d5e-8f90-123456789abc", "hero@zarvo", 1767225600};
    const std::optional<std::string> text = StoreReceipts::Sign(receipt, pair->privateKey);
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->starts_with("zr1."));
    const std::size_t dot = text->rfind('.');

    using Refusal = StoreReceipts::Refusal;
    struct Case {
        const char* what;
        std::string text;
        Ed25519::PublicKey key;
        std::optional<Refusal> refusal;  // none: verifies
    };
    const Case cases[] = {
        {"signed", *text, pair->publicKey, std::nullopt},
        {"another store's key", *text, other->publicKey, Refusal::BadSignature},
        {"a changed payload", Swap(*text, 10), pair->publicKey, Refusal::BadSignature},
        {"a changed signature", Swap(*text, dot + 5), pair->publicKey, Refusal::BadSignature},
        {"no signature", text->substr(0, dot), pair->publicKey, Refusal::Malformed},
        {"another version", "zr2" + text->substr(3), pair->publicKey, Refusal::Malformed},
        {"not Base64", "zr1.%%%.%%%", pair->publicKey, Refusal::Malformed},
        {"too long", *text + std::string(StoreReceipts::MaxText, 'A'), pair->publicKey, Refusal::Malformed},
        {"empty", "", pair->publicKey, Refusal::Malformed},
    };
    for (const Case& c : cases) {
        const auto result = StoreReceipts::Verify(c.text, c.key);
        if (!c.refusal) {
            ASSERT_TRUE(std::holds_alternative<StoreReceipt>(result)) << c.what;
            EXPECT_EQ(std::get<StoreReceipt>(result), receipt) << c.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<Refusal>(result)) << c.what;
            EXPECT_EQ(std::get<Refusal>(result), *c.refusal) << c.what;
        }
    }

    // A well-signed payload of the wrong form is refused too (here: a fifth field).
    const auto signature = Ed25519::Sign(pair->privateKey, crypto::AsBytes("zarvo-store-receipt\na\nb\nc\n1\nextra"));
    const std::string odd = "zr1." + crypto::Base64::Encode(crypto::AsBytes("zarvo-store-receipt\na\nb\nc\n1\nextra")) +
                            "." + crypto::Base64::Encode(*signature);
    EXPECT_EQ(std::get<Refusal>(StoreReceipts::Verify(odd, pair->publicKey)), Refusal::Malformed);

    // Fields that would change the payload's lines are never signed.
    for (const StoreReceipt& bad : {StoreReceipt{"", "t", "a", 1}, StoreReceipt{"p", "t\nx", "a", 1},
                                    StoreReceipt{"p", "t", std::string(StoreReceipts::MaxField + 1, 'a'), 1}})
        EXPECT_FALSE(StoreReceipts::Sign(bad, pair->privateKey)) << bad.transactionId;
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

TEST(StoreKeys, TheFirstStartWritesAnOwnerOnlyPairThatLaterStartsRead) {
    sql::test::TempFolder folder;
    std::string error;
    EXPECT_FALSE(StoreKeys::LoadPublic(nullptr, folder.Path(), error)) << "no key before the first start";
    EXPECT_NE(error.find("No store public key"), std::string::npos) << error;

    error.clear();
    const auto made = StoreKeys::LoadOrCreatePrivate(folder.Path(), error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(ModeOf(folder.Path() / StoreKeys::PrivateFileName), 0600u);
    EXPECT_EQ(ModeOf(folder.Path() / StoreKeys::PublicFileName), 0600u);
    EXPECT_EQ(StoreKeys::LoadOrCreatePrivate(folder.Path(), error), made) << "read again, never replaced";
    const auto published = StoreKeys::LoadPublic(nullptr, folder.Path(), error);
    ASSERT_TRUE(published) << error;
    EXPECT_EQ(published, Ed25519::PublicOf(*made));

    // The deployment's setting comes first; a malformed one is refused, not passed over.
    const auto other = Ed25519::Generate();
    const std::string setting = crypto::Base64::Encode(other->publicKey);
    EXPECT_EQ(StoreKeys::LoadPublic(setting.c_str(), folder.Path(), error), other->publicKey);
    error.clear();
    EXPECT_FALSE(StoreKeys::LoadPublic("c2hvcnQ=", folder.Path(), error));
    EXPECT_NE(error.find(StoreKeys::EnvironmentVariable), std::string::npos) << error;

    // A private key that others may read is refused.
    ::chmod((folder.Path() / StoreKeys::PrivateFileName).c_str(), 0644);
    error.clear();
    EXPECT_FALSE(StoreKeys::LoadOrCreatePrivate(folder.Path(), error));
    EXPECT_NE(error.find("make it mode 0600"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::store
