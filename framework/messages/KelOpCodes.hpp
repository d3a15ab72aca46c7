#pragma once
// The framework's op codes by name, one constant per row of the op-code table
// (framework/messages/OpCodeTable.hpp), where their bodies and needs stand.
#include <cstdint>

#include "framework/messages/OpCodeTable.hpp"

namespace zarvo {

struct KelOpCodes {
    // Not a request: the op code of an answer that has none of its own.
    static constexpr std::int16_t Error = -1;

#define ZARVO_OP_CODE_CONSTANT(name, code, ...) static constexpr std::int16_t name = code;
    ZARVO_KEL_OP_CODES(ZARVO_OP_CODE_CONSTANT)
#undef ZARVO_OP_CODE_CONSTANT

    KelOpCodes() = delete;
};

}  // namespace zarvo
