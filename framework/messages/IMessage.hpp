#pragma once
// An outgoing framework message and its frame:
//   flags (1) | op code (int16) | N (int32) | data (N) | [request id (int32)] | [response id (int32), status (1)]
// all big-endian. Flags bit 0 announces the request id, bit 1 the response id and status;
// both bits are derived from the ids present when the frame is written.
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/messages/ResponseStatus.hpp"

namespace zarvo {

class IMessage {
public:
    virtual ~IMessage() = default;

    virtual std::int16_t OpCode() const = 0;
    virtual const std::vector<std::uint8_t>& Data() const = 0;
    virtual bool HasData() const = 0;

    // Set by the peer when the message is sent as a request.
    virtual std::optional<std::int32_t> AckRequestId() const = 0;
    virtual void SetAckRequestId(std::optional<std::int32_t> id) = 0;
    // Set when the message answers a request.
    virtual std::optional<std::int32_t> AckResponseId() const = 0;
    virtual void SetAckResponseId(std::optional<std::int32_t> id) = 0;

    virtual std::uint8_t Flags() const = 0;
    virtual void SetFlags(std::uint8_t flags) = 0;
    virtual ResponseStatus Status() const = 0;
    virtual void SetStatus(ResponseStatus status) = 0;

    // Replaces the data; returns this message.
    virtual IMessage& SetBinary(std::vector<std::uint8_t> data) = 0;
    // The frame.
    virtual std::vector<std::uint8_t> ToBytes() const = 0;
};

}  // namespace zarvo
