#pragma once
// An object with a per-frame step run by QzUpdateRunner (sockets implement it).

namespace zarvo {

struct IUpdatable {
    virtual ~IUpdatable() = default;
    virtual void Update() = 0;
};

}  // namespace zarvo
