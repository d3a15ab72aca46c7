/*
 * Decides whether a submitted code matches the stored one; a record without a code answers false
 * before any comparison is made.
 */
#include "framework/master/accounts/IPasswordResetData.hpp"

#include "engine/crypto/Bytes.hpp"
#include "engine/crypto/ConstantTime.hpp"

namespace zarvo {

bool IPasswordResetData::Matches(std::string_view code) const {
    const auto& stored = Code();
    return stored &&
           engine::crypto::ConstantTime::Equals(engine::crypto::AsBytes(*stored), engine::crypto::AsBytes(code));
}

}  // namespace zarvo
