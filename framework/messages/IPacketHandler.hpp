#pragma once
#include <cstdint>
#include <memory>

namespace zarvo {

class IIncommingMessage;

// A handler bound to one op code, as sockets and module clients keep them.
class IPacketHandler {
public:
    virtual ~IPacketHandler() = default;
    virtual std::int16_t OpCode() const = 0;
    virtual void Handle(const std::shared_ptr<IIncommingMessage>& message) = 0;
};

}  // namespace zarvo
