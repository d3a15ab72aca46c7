#pragma once
// The multiplayer layer's reader over received bytes, the inverse of NetworkWriter. Every
// read checks the bytes that remain and raises NetEncodingError instead of reading past the
// end; a packed 32-bit value that needs more than 32 bits is refused the same way.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/net/NetworkWriter.hpp"

namespace engine {

class NetworkReader {
public:
    explicit NetworkReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    std::int32_t ReadInt32();
    float ReadFloat();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadPackedUInt32();
    std::uint64_t ReadPackedUInt64();
    std::string ReadText();

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }

private:
    std::uint64_t ReadLittleEndian(int count);
    void Need(std::size_t count) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace engine
