#pragma once
// The base of every networked component: the state that the server owns and observing
// clients mirror. A component numbers its synchronised fields with one bit each in the
// dirty mask (one mask for the whole class chain); setters mark bits, the layer writes
// the component's part of each state message and clears the mask of a due component
// whose part reported something to send.
//
//   OnSerialize(writer, initial)   server: the first state (initial) or an update part;
//                                  true when there is something to send
//   OnSerializeFirstState(writer, connection)
//                                  server: the first state as that connection receives it
//                                  (a component may keep some fields to the object's
//                                  owner); by default OnSerialize's first state
//   OnSerializeOwnerUpdate(writer) server: the update part as the object's owning connection
//                                  receives it, when that differs from the part OnSerialize
//                                  wrote for every other observer (a component that keeps
//                                  some fields to the owner): writes it and returns true;
//                                  false, writing nothing, when the owner receives the same
//                                  part. Called right after OnSerialize(writer, false) of
//                                  the same message, on the same dirty mask
//   OnDeserialize(reader, initial) client: the mirror of OnSerialize
//   OnResolveReferences()          client: once, after the object's first state and those
//                                  of the objects that arrived with it, before it starts
//
// A component is due when its mask is not 0 and more than its send interval has passed
// since its last send; it then sends on its channel. Main loop only.
#include <cstdint>
#include <limits>

#include "engine/core/Component.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"

namespace engine::net {

class NetworkIdentity;

class NetworkBehaviour : public Component {
public:
    // Seconds between two sends of this component at the most often.
    float syncInterval = 0.1f;
    // The channel of its state updates.
    std::uint8_t syncChannel = 0;

    std::uint32_t DirtyMask() const { return *mask_; }
    void SetDirtyBits(std::uint32_t bits) { *mask_ |= bits; }
    // Makes the component use a mask kept elsewhere (the object whose state it carries
    // marks the bits, the schedule clears them); `bits` must outlive the component.
    void BindDirtyMask(std::uint32_t& bits) { mask_ = &bits; }

    bool IsDue(double now) const { return *mask_ != 0 && now - lastSend_ > syncInterval; }
    // After its part went out in a due message that it reported true for.
    void MarkSent(double now) {
        *mask_ = 0;
        lastSend_ = now;
    }

    virtual bool OnSerialize(engine::NetworkWriter& writer, bool initialState) {
        (void)writer;
        (void)initialState;
        return false;
    }
    virtual bool OnSerializeFirstState(engine::NetworkWriter& writer, std::uint32_t connection) {
        (void)connection;
        return OnSerialize(writer, true);
    }
    virtual bool OnSerializeOwnerUpdate(engine::NetworkWriter& writer) {
        (void)writer;
        return false;
    }
    virtual void OnDeserialize(engine::NetworkReader& reader, bool initialState) {
        (void)reader;
        (void)initialState;
    }
    virtual void OnResolveReferences() {}

    // The identity of the object, none before the object is spawned.
    NetworkIdentity* Identity() const;

private:
    std::uint32_t dirty_ = 0;
    std::uint32_t* mask_ = &dirty_;
    double lastSend_ = -std::numeric_limits<double>::infinity();
};

}  // namespace engine::net
