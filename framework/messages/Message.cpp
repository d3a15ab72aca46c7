/*
 * Writes an outgoing message as one contiguous frame. The size is worked out first from the data
 * and the ids present, the buffer is allocated once, and the parts are then stored at computed
 * offsets, so the size formula and the writes below must change together.
 */
#include "framework/messages/Message.hpp"

#include <cstring>
#include <limits>
#include <string>

#include "framework/messages/MessageFlag.hpp"
#include "framework/wire/EndianBitConverter.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {

std::vector<std::uint8_t> Message::ToBytes() const {
    constexpr auto request = static_cast<std::uint8_t>(MessageFlag::AckRequest);
    constexpr auto response = static_cast<std::uint8_t>(MessageFlag::AckResponse);

    // 16 is the largest overhead, 7 header bytes + 4 + 5, so the whole frame's size still fits an
    // int32.
    if (data_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 16) {
        throw SerializationError("Message data too large for a frame: " + std::to_string(data_.size()) + " bytes");
    }
    std::uint8_t flags = static_cast<std::uint8_t>(flags_ & ~(request | response));
    if (ackRequestId_) flags |= request;
    if (ackResponseId_) flags |= response;

    const std::size_t n = data_.size();
    // With 3 data bytes and both ids: 7 + 3 + 4 + 5 = 19 bytes, the request id at 10, the response
    // id at 14, the status at 18.
    std::vector<std::uint8_t> frame(HeaderSize + n + (ackRequestId_ ? 4 : 0) + (ackResponseId_ ? 5 : 0));
    const auto& big = EndianBitConverter::Big();
    std::uint8_t* p = frame.data();
    p[0] = flags;
    big.CopyBytesUnchecked(EndianBitConverter::ToBits(opCode_), 2, p + 1);
    big.CopyBytesUnchecked(EndianBitConverter::ToBits(static_cast<std::int32_t>(n)), 4, p + 3);
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (n > 0) std::memcpy(p + HeaderSize, data_.data(), n);
    std::size_t at = HeaderSize + n;
    if (ackRequestId_) {
        big.CopyBytesUnchecked(EndianBitConverter::ToBits(*ackRequestId_), 4, p + at);
        at += 4;
    }
    if (ackResponseId_) {
        big.CopyBytesUnchecked(EndianBitConverter::ToBits(*ackResponseId_), 4, p + at);
        p[at + 4] = static_cast<std::uint8_t>(status_);
    }
    return frame;
}

}  // namespace zarvo
