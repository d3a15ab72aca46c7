#pragma once
// The networked component that carries a world object's synchronised fields: `Levels` are
// the object's classes that declare fields, base first (the last one is the world component
// on the same game object, found when the component wakes or first serializes). Its dirty
// mask is the world object's own mask, so the world's setters make it due and the layer's
// schedule clears it.
//
//   first state   every level's WriteSyncFirstState, base first, no mask; reports true
//   update        every level's WriteSyncUpdate with the whole mask; true when one level's
//                 own bits were set
//   client read   the mirror, through the same tables' readers. A first state's object
//                 references name objects that may arrive with it: the part is kept and read
//                 again when the layer resolves references, just before the object starts.
// Without its world component it writes and reads nothing. Main loop only.
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "world/sync/SyncFields.hpp"

namespace zarvo {

template <class... Levels>
class SyncedState : public engine::net::NetworkBehaviour {
public:
    using Object = std::tuple_element_t<sizeof...(Levels) - 1, std::tuple<Levels...>>;

    Object* object() { return Bind(); }

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override {
        Object* o = Bind();
        if (!o) return false;
        if (initialState) {
            (WriteSyncFirstState<Levels>(*o, Levels::SyncFields(), writer), ...);
            return true;
        }
        const std::uint32_t mask = DirtyMask();
        bool result = false;
        ((result = WriteSyncUpdate<Levels>(*o, Levels::SyncFields(), mask, writer) || result), ...);
        return result;
    }

    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override {
        Object* o = Bind();
        if (!o) return;
        if (!initialState) {
            (ReadSyncUpdate<Levels>(*o, Levels::SyncFields(), reader), ...);
            return;
        }
        firstState_.clear();
        while (reader.Remaining() > 0) firstState_.push_back(reader.ReadByte());
        ReadFirstState(*o);
    }

    void OnResolveReferences() override {
        if (Object* o = Bind(); o && !firstState_.empty()) ReadFirstState(*o);
        firstState_ = {};
    }

protected:
    void Awake() override { Bind(); }

private:
    Object* Bind() {
        if (!object_) {
            object_ = Owner().template GetComponent<Object>();
            if (object_) BindDirtyMask(object_->syncMask().Storage());
        }
        return object_;
    }

    void ReadFirstState(Object& o) {
        engine::NetworkReader reader(firstState_);
        (ReadSyncFirstState<Levels>(o, Levels::SyncFields(), reader), ...);
        if (reader.Remaining() != 0)
            throw engine::NetEncodingError(std::to_string(reader.Remaining()) + " bytes left after a first state");
    }

    Object* object_ = nullptr;
    std::vector<std::uint8_t> firstState_;
};

}  // namespace zarvo
