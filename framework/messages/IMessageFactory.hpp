#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zarvo {

class IIncommingMessage;
class IMessage;
class IPeer;

// Makes outgoing messages and parses received frames.
class IMessageFactory {
public:
    virtual ~IMessageFactory() = default;

    virtual std::unique_ptr<IMessage> Create(std::int16_t opCode) const = 0;
    virtual std::unique_ptr<IMessage> Create(std::int16_t opCode, std::vector<std::uint8_t> data) const = 0;
    // Parses the frame that begins at `start` inside `buffer`. A malformed frame is
    // logged and yields null; it never throws.
    virtual std::shared_ptr<IIncommingMessage> FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                         std::shared_ptr<IPeer> peer) const = 0;
    // As FromBytes, giving the reason of a malformed frame in `error` instead of logging it.
    virtual std::shared_ptr<IIncommingMessage> FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                         std::shared_ptr<IPeer> peer, std::string& error) const {
        error.clear();
        return FromBytes(buffer, start, std::move(peer));
    }
};

}  // namespace zarvo
