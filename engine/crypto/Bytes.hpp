#pragma once
// Byte buffers shared by the cryptographic helpers.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine::crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// The bytes of a text as they are stored (UTF-8 for every text in this code base).
inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace engine::crypto
