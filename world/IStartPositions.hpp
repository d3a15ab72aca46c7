#pragma once
// What the world needs of the multiplayer layer's start-position registry: the registered
// positions in registration order. The network manager implements it.
#include <vector>

#include "engine/base/Vector3.hpp"

namespace zarvo {

class IStartPositions {
public:
    virtual std::vector<engine::Vector3> StartPositions() const = 0;

protected:
    ~IStartPositions() = default;
};

}  // namespace zarvo
