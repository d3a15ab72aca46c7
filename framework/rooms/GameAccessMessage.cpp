#include "framework/rooms/GameAccessMessage.hpp"

#include <stdexcept>

namespace zarvo {
namespace {

void PutU16(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::vector<std::uint8_t> GameAccessMessage::Encode(const std::string& token) {
    if (token.size() > 0xFFFF - 2) throw std::length_error("an access token this long does not fit a message");
    std::vector<std::uint8_t> out;
    out.reserve(token.size() + 6);
    PutU16(out, token.size() + 2);
    PutU16(out, Type);
    PutU16(out, token.size());
    out.insert(out.end(), token.begin(), token.end());
    return out;
}

std::optional<std::string> GameAccessMessage::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 6) return std::nullopt;
    const std::size_t length = GetU16(bytes, 0), count = GetU16(bytes, 4);
    if (length != bytes.size() - 4 || GetU16(bytes, 2) != Type || count != bytes.size() - 6) return std::nullopt;
    return std::string(bytes.begin() + 6, bytes.end());
}

}  // namespace zarvo
