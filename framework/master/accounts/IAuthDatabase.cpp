/*
 * Default confirmation-code check, for stores that keep the code itself, not a digest.
 */
#include "framework/master/accounts/IAuthDatabase.hpp"

#include "engine/crypto/Bytes.hpp"
#include "engine/crypto/ConstantTime.hpp"

namespace zarvo {

// No stored code matches nothing, not even empty input.
bool IAuthDatabase::ConfirmationCodeMatches(const std::optional<std::string>& stored, std::string_view code) const {
    return stored &&
           engine::crypto::ConstantTime::Equals(engine::crypto::AsBytes(*stored), engine::crypto::AsBytes(code));
}

}  // namespace zarvo
