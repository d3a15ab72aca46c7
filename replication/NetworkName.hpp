#pragma once
// Carries its object's name to the clients. Its state, first state and update alike, is
// the object's name as text, and it always reports a change; it has no dirty bit of its
// own, so the name travels with the first state and again in every state update of any
// other component of the same object (channel 1 when it is the one due, which it never is).
// Reading sets the object's name. Main loop only.
#include "engine/net/NetworkBehaviour.hpp"

namespace zarvo {

class NetworkName : public engine::net::NetworkBehaviour {
public:
    NetworkName() { syncChannel = 1; }

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;
};

}  // namespace zarvo
