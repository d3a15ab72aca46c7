#pragma once
// Comparison of secrets (password hashes, tokens) whose running time does not depend
// on where the inputs differ.
#include "engine/crypto/Bytes.hpp"

namespace engine::crypto {

class ConstantTime {
public:
    // Equal length and equal bytes. Different lengths are unequal; the bytes up to the
    // shorter length are still all compared, so the time depends only on the lengths.
    static bool Equals(ByteView a, ByteView b);

    ConstantTime() = delete;
};

}  // namespace engine::crypto
