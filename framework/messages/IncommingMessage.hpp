/*
 * Holds one received frame after parsing: the parser constructs it with op code, data and peer,
 * then sets the ids and status the frame carried, and handlers afterwards read it or answer
 * through it. Whether an answer is due rests on a single field, the optional response id, which
 * IsExpectingResponse reports and the Respond forms test. The message owns its data and shares
 * ownership of the peer, so it can be kept after the receive buffer is gone.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/messages/IIncommingMessage.hpp"

namespace zarvo {

class IncommingMessage final : public IIncommingMessage {
public:
    IncommingMessage(std::int16_t opCode, std::vector<std::uint8_t> data, std::shared_ptr<IPeer> peer)
        : opCode_(opCode), data_(std::move(data)), peer_(std::move(peer)) {}

    std::uint8_t Flags() const override { return flags_; }
    std::int16_t OpCode() const override { return opCode_; }
    const std::shared_ptr<IPeer>& Peer() const override { return peer_; }
    std::optional<std::int32_t> AckResponseId() const override { return ackResponseId_; }
    std::optional<std::int32_t> AckRequestId() const override { return ackRequestId_; }
    // An id of 0 still counts as expecting a response: presence decides, not the value.
    bool IsExpectingResponse() const override { return ackResponseId_.has_value(); }
    std::int32_t SequenceChannel() const override { return sequenceChannel_; }
    void SetSequenceChannel(std::int32_t channel) override { sequenceChannel_ = channel; }
    ResponseStatus Status() const override { return status_; }
    bool HasData() const override { return !data_.empty(); }

    using IIncommingMessage::Respond;
    void Respond(IMessage& message, ResponseStatus status) override;
    void Respond(std::vector<std::uint8_t> data, ResponseStatus status) override;
    void Respond(const ISerializablePacket& packet, ResponseStatus status) override;
    void Respond(ResponseStatus status) override;
    void Respond(std::string_view text, ResponseStatus status) override;
    void Respond(std::int32_t value, ResponseStatus status) override;

    // The reference is valid only as long as this message lives; copy the bytes to keep them
    // longer.
    const std::vector<std::uint8_t>& AsBytes() const override { return data_; }
    std::string AsString() const override;
    std::string AsString(std::string_view defaultValue) const override;
    std::int32_t AsInt() const override;

    // Filled by the frame parser.
    void SetAckResponseId(std::optional<std::int32_t> id) { ackResponseId_ = id; }
    void SetAckRequestId(std::optional<std::int32_t> id) { ackRequestId_ = id; }
    void SetStatus(ResponseStatus status) { status_ = status; }

private:
    // Common end of the Respond forms that start from a value rather than a finished message.
    void SendAnswer(std::vector<std::uint8_t> data, ResponseStatus status);

    std::uint8_t flags_ = 0;
    std::int16_t opCode_;
    std::vector<std::uint8_t> data_;
    std::shared_ptr<IPeer> peer_;
    // Answering does not clear it, so a second Respond sends another frame under the same id.
    std::optional<std::int32_t> ackResponseId_;
    std::optional<std::int32_t> ackRequestId_;
    std::int32_t sequenceChannel_ = 0;
    // Stays Default unless the frame carried a response id, because the status byte comes only
    // with one.
    ResponseStatus status_ = ResponseStatus::Default;
};

}  // namespace zarvo
