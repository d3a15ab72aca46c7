/*
 * Turns messages into length-prefixed byte runs and cuts received bytes back into views, keeping
 * no state between calls. Pack is Append into an empty buffer, so both refuse the same sizes, and
 * Split reads the header fields in the order Append writes them.
 */
#include "engine/net/MessageFrame.hpp"

namespace engine::net {
namespace {

// Needs `at + 1` to lie inside `bytes`, which Split checks first. Bytes 34 12 give 0x1234.
std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void WriteU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

bool MessageFrame::Append(std::vector<std::uint8_t>& out, std::uint16_t type, std::span<const std::uint8_t> payload) {
    if (payload.size() > MaxPayloadBytes) return false;
    out.reserve(out.size() + HeaderBytes + payload.size());
    WriteU16(out, static_cast<std::uint16_t>(payload.size()));
    WriteU16(out, type);
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
}

std::optional<std::vector<std::uint8_t>> MessageFrame::Pack(std::uint16_t type, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    if (!Append(out, type, payload)) return std::nullopt;
    return out;
}

std::optional<std::vector<MessageView>> MessageFrame::Split(std::span<const std::uint8_t> bytes) {
    std::vector<MessageView> frames;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // `at` never passes the size, so the subtraction cannot wrap. Empty input skips the loop
        // and gives an empty list, not a failure.
        if (bytes.size() - at < HeaderBytes) return std::nullopt;
        const std::size_t length = ReadU16(bytes, at);
        const std::uint16_t type = ReadU16(bytes, at + 2);
        at += HeaderBytes;
        if (bytes.size() - at < length) return std::nullopt;
        // The view points into `bytes`, so the caller's buffer must outlive it.
        frames.push_back({type, bytes.subspan(at, length)});
        at += length;
    }
    return frames;
}

}  // namespace engine::net
