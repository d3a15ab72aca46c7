#pragma once
#include "framework/messages/IMessageFactory.hpp"

namespace zarvo {

// Makes Message and IncommingMessage. Frame parsing trusts no length: the data length
// must be at least 0 and fit in what remains, and every id that the flags announce must
// be present. A malformed frame is logged on the default logger as
// "WS Failed parsing an incoming message " + the reason, and dropped.
class MessageFactory final : public IMessageFactory {
public:
    std::unique_ptr<IMessage> Create(std::int16_t opCode) const override;
    std::unique_ptr<IMessage> Create(std::int16_t opCode, std::vector<std::uint8_t> data) const override;
    std::shared_ptr<IIncommingMessage> FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                 std::shared_ptr<IPeer> peer) const override;
    std::shared_ptr<IIncommingMessage> FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                 std::shared_ptr<IPeer> peer, std::string& error) const override;
};

}  // namespace zarvo
