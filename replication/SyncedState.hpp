#pragma once
// The networked component that carries a world object's synchronised fields: `Levels` are
// the object's classes that declare fields, base first (the last one is the world component
// on the same game object, found when the component wakes or first serializes). Its dirty
// mask is the world object's own mask, so the world's setters make it due and the layer's
// schedule clears it.
//
//   first state   every level's WriteSyncFirstState, base first, no mask; reports true.
//                 An owner-only field (SyncAudience) is written as it is for the connections
//                 that read it and empty for the others (left out, when it is the owner's
//                 alone); without a connection (OnSerialize) as for an observer that does not
//                 own the object. The client reads the owner's own fields only in the first
//                 state of an object it owns
//   update        every level's WriteSyncUpdate with the whole mask; true when one level's
//                 own bits were set. On an object that a client owns, the owner-only fields
//                 that are not lists (OwnerOnlyUpdateBits) go to the owner alone: every other
//                 observer's part is written with their bits taken out of the mask, the
//                 owner's (OnSerializeOwnerUpdate) with the whole mask
//   client read   the mirror, through the same tables' readers. A first state's object
//                 references may name objects that arrive after it in the same batch: each
//                 reference that found no object is read again from the kept part when the
//                 layer resolves references, just before the object starts, unless an update
//                 set it meanwhile. Nothing else is read again, so the updates and list
//                 changes that followed the spawn in that batch stay.
//   sharing       an owner-only list that a field's sharedWith names another client for
//                 reaches that client whole, as list changes (SendWholeList), when the name
//                 changes, and is taken away (a clear) when it no longer names it. The name
//                 is looked at whenever an update is written, so it must follow from
//                 synchronised fields (whose change makes an update due).
// Without its world component it writes and reads nothing. Main loop only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "replication/LayerWorldNetwork.hpp"
#include "world/sync/SyncFields.hpp"

namespace zarvo {

// The owning connection of the object that an owner-only field is shared with, none when it
// names none or that object has no owner.
template <class Level>
std::optional<std::uint32_t> SharedConnection(const SyncField<Level>& field, const Level& object) {
    const engine::GameObject* other = field.sharedWith ? field.sharedWith(object) : nullptr;
    const auto* identity = other ? other->GetComponent<engine::net::NetworkIdentity>() : nullptr;
    return identity ? identity->OwnerConnection() : std::nullopt;
}

// Whether `receiver` reads the field of an object with that identity (see SyncAudience);
// no receiver: a message for every observer.
template <class Level>
bool ReadsSyncField(const SyncField<Level>& field, const Level& object, const engine::net::NetworkIdentity* identity,
                    std::optional<std::uint32_t> receiver) {
    if (field.audience == SyncAudience::Observers) return true;
    const std::optional<std::uint32_t> owner = identity ? identity->OwnerConnection() : std::nullopt;
    if (field.audience == SyncAudience::OwnerAlone) return owner && owner == receiver;
    if (!owner) return true;
    if (!receiver) return false;
    return *owner == *receiver || SharedConnection(field, object) == receiver;
}

template <class... Levels>
class SyncedState : public engine::net::NetworkBehaviour {
public:
    using Object = std::tuple_element_t<sizeof...(Levels) - 1, std::tuple<Levels...>>;

    Object* object() { return Bind(); }

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override {
        Object* o = Bind();
        if (!o) return false;
        if (initialState) {
            WriteFirstState(*o, writer, std::nullopt);
            return true;
        }
        (ShareLists<Levels>(*o), ...);
        const std::uint32_t mask = DirtyMask();
        const std::uint32_t ownerOnly = OwnerOnlyBits() & mask;
        bool result = false;
        ((result = WriteSyncUpdate<Levels>(*o, Levels::SyncFields(), mask & ~ownerOnly, writer) || result), ...);
        return result || ownerOnly != 0;
    }

    bool OnSerializeOwnerUpdate(engine::NetworkWriter& writer) override {
        Object* o = Bind();
        if (!o || (OwnerOnlyBits() & DirtyMask()) == 0) return false;
        const std::uint32_t mask = DirtyMask();
        ((void)WriteSyncUpdate<Levels>(*o, Levels::SyncFields(), mask, writer), ...);
        return true;
    }

    bool OnSerializeFirstState(engine::NetworkWriter& writer, std::uint32_t connection) override {
        Object* o = Bind();
        if (!o) return false;
        WriteFirstState(*o, writer, connection);
        return true;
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
        if (Object* o = Bind())
            for (const auto& again : unresolved_) again(*o);
        unresolved_ = {};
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

    // The bits that only the owner's updates carry: none on an object that no client owns.
    std::uint32_t OwnerOnlyBits() const {
        const engine::net::NetworkIdentity* identity = Identity();
        if (!identity || !identity->OwnerConnection()) return 0;
        static const std::uint32_t bits = (OwnerOnlyUpdateBits<Levels>(Levels::SyncFields()) | ...);
        return bits;
    }

    void WriteFirstState(const Object& o, engine::NetworkWriter& writer, std::optional<std::uint32_t> receiver) {
        const engine::net::NetworkIdentity* identity = Identity();
        (WriteSyncFirstState<Levels>(
             o, Levels::SyncFields(), writer,
             [&](const SyncField<Levels>& field) { return ReadsSyncField<Levels>(field, o, identity, receiver); }),
         ...);
    }

    // Gives each shared owner-only list of the level to the client it is shared with now,
    // and takes it from the one it was shared with before.
    template <class Level>
    void ShareLists(const Object& o) {
        const engine::net::NetworkIdentity* identity = Identity();
        if (!identity || !identity->OwnerConnection()) return;
        for (const SyncField<Level>& field : Level::SyncFields()) {
            if (field.audience != SyncAudience::Owner || !field.sharedWith) continue;
            const std::optional<std::uint32_t> now = SharedConnection<Level>(field, o);
            const auto it = sharedWith_.find(field.listHash);
            const std::optional<std::uint32_t> before =
                it == sharedWith_.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
            if (now == before) continue;
            if (before && before != identity->OwnerConnection()) SendWholeList(o, field.listHash, *before, false);
            if (now && now != identity->OwnerConnection()) SendWholeList(o, field.listHash, *now, true);
            if (now) {
                sharedWith_[field.listHash] = *now;
            } else {
                sharedWith_.erase(field.listHash);
            }
        }
    }

    void ReadFirstState(Object& o) {
        unresolved_.clear();
        engine::NetworkReader reader(firstState_);
        const engine::net::NetworkIdentity* identity = Identity();
        const bool owned = identity && identity->IsOwned();
        (ReadSyncFirstState<Levels>(o, Levels::SyncFields(), reader, owned,
                                    [&](const SyncField<Levels>& field, std::size_t start) {
                                        KeepIfUnresolved<Levels>(o, field, start, reader.Position());
                                    }),
         ...);
        if (reader.Remaining() != 0)
            throw engine::NetEncodingError(std::to_string(reader.Remaining()) + " bytes left after a first state");
    }

    // A reference whose value as read now writes other bytes than the part holds named an
    // object this side does not have yet: it is read again at resolution, if its value then
    // is still the one it had after the first read.
    template <class Level>
    void KeepIfUnresolved(Object& o, const SyncField<Level>& field, std::size_t start, std::size_t end) {
        if (field.type != SyncType::Reference || !field.write) return;
        const std::span<const std::uint8_t> sent(firstState_.data() + start, end - start);
        std::vector<std::uint8_t> none = Written(o, field);
        if (std::equal(sent.begin(), sent.end(), none.begin(), none.end())) return;
        unresolved_.push_back([this, &field, start, none = std::move(none)](Object& object) {
            if (Written(object, field) != none) return;  // an update set it meanwhile
            engine::NetworkReader again(std::span<const std::uint8_t>(firstState_).subspan(start));
            field.read(object, again);
        });
    }
    template <class Level>
    static std::vector<std::uint8_t> Written(const Object& o, const SyncField<Level>& field) {
        engine::NetworkWriter w;
        field.write(o, w);
        return {w.Bytes().begin(), w.Bytes().end()};
    }

    Object* object_ = nullptr;
    std::map<std::uint32_t, std::uint32_t> sharedWith_;  // list hash -> connection, on the server
    std::vector<std::uint8_t> firstState_;
    std::vector<std::function<void(Object&)>> unresolved_;  // until references resolve
};

}  // namespace zarvo
