/*
 * Checks SHA-256 against the known digests of the empty message and of abc, and that a list of
 * parts hashes as one message.
 */
#include "engine/crypto/Sha256.hpp"

#include "tests/engine/crypto/TestHex.hpp"

#include <gtest/gtest.h>

namespace engine::crypto {
namespace {

TEST(Sha256, KnownDigestsAndPartsAsOneBuffer) {
    const auto empty = Sha256::Hash({});
    const auto abc = Sha256::Hash({AsBytes("abc")});
    // The empty part adds no bytes: a, nothing and bc hash like abc.
    const auto split = Sha256::Hash({AsBytes("a"), {}, AsBytes("bc")});
    ASSERT_TRUE(empty && abc && split);
    EXPECT_EQ(test::ToHex(*empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(test::ToHex(*abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(*split, *abc);
}

}  // namespace
}  // namespace engine::crypto
