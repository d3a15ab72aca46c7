#pragma once
#include <cstdint>

namespace zarvo {

// Bits of a frame's flags byte. The frame writer derives both from the ids that are
// actually present, whatever the message's own Flags say.
enum class MessageFlag : std::uint8_t {
    AckRequest = 1,   // the frame carries a request id: the sender wants an answer
    AckResponse = 2,  // the frame carries a response id and a status: it answers a request
};

}  // namespace zarvo
