#pragma once
// A weak reference to a networked scene object by its network id (0 = none). It never keeps
// the object alive and compares by id; whoever holds one resolves it through the layer
// that owns the objects and treats an id that resolves to nothing as none.
#include <cstdint>

namespace zarvo {

struct ObjectHandle {
    std::uint32_t netId = 0;

    explicit operator bool() const { return netId != 0; }
    bool operator==(const ObjectHandle&) const = default;

    // On the wire: the packed network id (0 = none), as an argument or inside a record.
    template <class Stream>
    void Serialize(Stream& s) {
        s.Ref(netId);
    }
};

}  // namespace zarvo
