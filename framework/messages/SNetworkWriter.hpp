#pragma once
// The multiplayer layer's writer as the framework names it; it adds nothing.
#include "engine/net/NetworkWriter.hpp"

namespace zarvo {

class SNetworkWriter : public engine::NetworkWriter {};

}  // namespace zarvo
