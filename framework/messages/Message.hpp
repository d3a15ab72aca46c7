/*
 * Keeps the parts of an outgoing message apart until ToBytes joins them, so ids, status and data
 * may be set in any order before sending. Writing does not change the message, and a later call
 * reflects whatever was set in between.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/messages/IMessage.hpp"

namespace zarvo {

class Message final : public IMessage {
public:
    // Flags 1 + op code 2 + data length 4; the parser uses it too, as the shortest possible frame.
    static constexpr std::size_t HeaderSize = 7;

    explicit Message(std::int16_t opCode) : opCode_(opCode) {}
    Message(std::int16_t opCode, std::vector<std::uint8_t> data) : opCode_(opCode), data_(std::move(data)) {}

    std::int16_t OpCode() const override { return opCode_; }
    const std::vector<std::uint8_t>& Data() const override { return data_; }
    bool HasData() const override { return !data_.empty(); }

    std::optional<std::int32_t> AckRequestId() const override { return ackRequestId_; }
    void SetAckRequestId(std::optional<std::int32_t> id) override { ackRequestId_ = id; }
    std::optional<std::int32_t> AckResponseId() const override { return ackResponseId_; }
    void SetAckResponseId(std::optional<std::int32_t> id) override { ackResponseId_ = id; }

    // The stored value, not the byte sent: with 7 set and no ids present, this returns 7 while the
    // frame carries 4.
    std::uint8_t Flags() const override { return flags_; }
    void SetFlags(std::uint8_t flags) override { flags_ = flags; }
    ResponseStatus Status() const override { return status_; }
    void SetStatus(ResponseStatus status) override { status_ = status; }

    // Ids, flags and status stay as they were; only the data changes.
    IMessage& SetBinary(std::vector<std::uint8_t> data) override {
        data_ = std::move(data);
        return *this;
    }

    // The flags byte keeps the caller's other bits; bits 0 and 1 come only from the ids.
    std::vector<std::uint8_t> ToBytes() const override;

private:
    std::int16_t opCode_;
    std::vector<std::uint8_t> data_;
    std::optional<std::int32_t> ackRequestId_;
    std::optional<std::int32_t> ackResponseId_;
    std::uint8_t flags_ = 0;
    // Reaches the frame only when ackResponseId_ is set.
    ResponseStatus status_ = ResponseStatus::Default;
};

}  // namespace zarvo
