/*
 * Copies an object's name as a single text field, so the write and the read must change together
 * to stay in step.
 */
#include "replication/NetworkName.hpp"

#include "engine/core/GameObject.hpp"

namespace zarvo {

bool NetworkName::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    (void)initialState;
    writer.WriteText(Owner().Name());
    return true;
}

void NetworkName::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    (void)initialState;
    Owner().SetName(reader.ReadText());
}

}  // namespace zarvo
