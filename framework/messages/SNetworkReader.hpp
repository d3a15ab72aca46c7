#pragma once
// The multiplayer layer's reader as the framework names it; it adds nothing.
#include "engine/net/NetworkReader.hpp"

namespace zarvo {

class SNetworkReader : public engine::NetworkReader {
public:
    using engine::NetworkReader::NetworkReader;
};

}  // namespace zarvo
