#pragma once
// Synchronised fields, declared once per networked class as a table of (name, bit, type,
// writer, reader); the replication layer derives the first state, the updates and their
// client-side reading from these tables, so both sides walk the same field order. Each
// class numbers its fields and lists in declaration order, one bit each, continuing after
// its base class. Lists take a bit that no list operation sets: a list travels whole in
// the first state only, and as list changes afterwards.
//
// An update of one class level: the whole mask (packed) before the level's first changed
// field, or once at the level's end when none of its fields changed, then each changed
// field. The mask is the component's whole mask, bits of other levels included.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/NetStreams.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"

namespace engine {
class GameObject;
}

namespace zarvo {

enum class SyncType { Text, Reference, Int, Long, Float, Bool, Record, List };

// Who reads a field. Observers: every observer of the object. Owner: on an object that a
// client connection owns (a player), that client alone, and for a list also the owning
// client of the object that the field's `sharedWith` names while it names one; any other
// observer reads the field empty (an empty list, an empty text, 0, false, none, or what a
// record's `writeEmpty` writes) in first states, never gets its list changes, and gets
// updates whose mask lacks the field's bit. On an object that no connection owns (monsters,
// drops) an owner-only field travels to every observer like the rest. Only lists can be
// shared (an update is one message for the owner and one for the rest). OwnerAlone: a field
// that is not a list, of a class whose objects a client owns (players), that the owning
// client alone reads: it is in the first state of that client only and left out of every
// other client's (not written empty), whether or not a client owns the object; a client
// reads it in the first states of the objects it owns only. Its updates travel as an
// owner-only field's.
enum class SyncAudience : std::uint8_t { Observers, Owner, OwnerAlone };

template <class C>
struct SyncField {
    std::string_view name;
    std::uint32_t bit;
    SyncType type;
    // Writes the field's value; for a list, the whole list.
    void (*write)(const C&, engine::NetworkWriter&);
    // Reads what `write` wrote into a client's copy (an object reference as the object of
    // that network id on this side, none when it has no such object; a whole list replaces
    // the list without change callbacks). Throws NetEncodingError on bytes that do not read.
    void (*read)(C&, engine::NetworkReader&);
    SyncAudience audience = SyncAudience::Observers;
    // A list's hash, which its list changes carry.
    std::uint32_t listHash = 0;
    // An owner-only field: the object whose owning client reads it as well for now, or none
    // (server; it may depend on synchronised fields only, see SyncedState).
    const engine::GameObject* (*sharedWith)(const C&) = nullptr;
    // An owner-only record: writes the empty record that other observers read instead.
    void (*writeEmpty)(engine::NetworkWriter&) = nullptr;
};

// True when only lists are shared (checked where tables are made; an owner-only record
// without its empty form is refused when it is first written empty).
template <class C, std::size_t N>
constexpr bool OwnerOnlyFieldsHaveEmptyForms(const std::array<SyncField<C>, N>& fields) {
    for (const auto& field : fields) {
        if (field.type != SyncType::List && field.sharedWith != nullptr) return false;
        if (field.audience == SyncAudience::OwnerAlone && field.type == SyncType::List) return false;
    }
    return true;
}

// The bits of a table's owner-only fields that travel in updates (every type but lists).
template <class C>
std::uint32_t OwnerOnlyUpdateBits(std::span<const SyncField<C>> fields) {
    std::uint32_t bits = 0;
    for (const auto& field : fields)
        if (field.audience != SyncAudience::Observers && field.type != SyncType::List) bits |= field.bit;
    return bits;
}

// What a receiver that does not read an owner-only field finds in its place.
template <class C>
void WriteSyncEmpty(const SyncField<C>& field, engine::NetworkWriter& w) {
    switch (field.type) {
        case SyncType::Text:
        case SyncType::List:
            w.WriteUInt16(0);
            break;
        case SyncType::Float:
            w.WriteFloat(0);
            break;
        case SyncType::Bool:
            w.WriteBool(false);
            break;
        case SyncType::Reference:
        case SyncType::Int:
            w.WritePackedUInt32(0);
            break;
        case SyncType::Long:
            w.WritePackedUInt64(0);
            break;
        case SyncType::Record:
            if (!field.writeEmpty)
                throw engine::NetEncodingError("owner-only record " + std::string(field.name) + " has no empty form");
            field.writeEmpty(w);
            break;
    }
}

// The field of a table that holds the list of `hash`, none when no list has it.
template <class C>
const SyncField<C>* FindSyncList(std::span<const SyncField<C>> fields, std::uint32_t hash) {
    for (const auto& field : fields)
        if (field.type == SyncType::List && field.listHash == hash) return &field;
    return nullptr;
}

// The dirty mask of one networked component (the whole class chain shares it).
class SyncMask {
public:
    std::uint32_t Bits() const { return bits_; }
    void Mark(std::uint32_t bit) { bits_ |= bit; }
    void Clear() { bits_ = 0; }
    // The bits themselves, for the networked component that the schedule clears.
    std::uint32_t& Storage() { return bits_; }

private:
    std::uint32_t bits_ = 0;
};

// Packed ints and longs, negative values as their two's complement.
inline void WritePackedInt(engine::NetworkWriter& w, std::int32_t v) {
    w.WritePackedUInt32(static_cast<std::uint32_t>(v));
}
inline void WritePackedLong(engine::NetworkWriter& w, std::int64_t v) {
    w.WritePackedUInt64(static_cast<std::uint64_t>(v));
}
inline std::int32_t ReadPackedInt(engine::NetworkReader& r) { return static_cast<std::int32_t>(r.ReadPackedUInt32()); }
inline std::int64_t ReadPackedLong(engine::NetworkReader& r) { return static_cast<std::int64_t>(r.ReadPackedUInt64()); }

// Writes and reads a whole list of records (16-bit count, then each record's Serialize).
template <class R>
void WriteSyncList(const std::vector<R>& list, engine::NetworkWriter& w) {
    engine::NetWriteStream stream(w);
    stream.Array(const_cast<std::vector<R>&>(list));  // a writing stream never changes the list
}
// References inside the records resolve through `resolver` (an id it does not know reads as 0).
template <class R>
void ReadSyncList(std::vector<R>& list, engine::NetworkReader& r, engine::NetReadStream::Resolver resolver = {}) {
    engine::NetReadStream stream(r, std::move(resolver));
    stream.Array(list);
}

// Stores `value` and marks `bit` when it differs from what is stored; true when it did.
template <class T, class U>
bool SetSyncValue(SyncMask& mask, T& stored, U&& value, std::uint32_t bit) {
    if (stored == value) return false;
    stored = std::forward<U>(value);
    mask.Mark(bit);
    return true;
}

// The first state of one class level: every field in bit order, no mask. `reads(field)`
// tells whether the receiver reads an owner-only field; one it does not read is written
// empty (WriteSyncEmpty), or left out when it is the owner's alone.
template <class C, class Reads>
void WriteSyncFirstState(const C& object, std::span<const SyncField<C>> fields, engine::NetworkWriter& out,
                         Reads&& reads) {
    for (const auto& field : fields) {
        if (!field.write) continue;
        if (field.audience != SyncAudience::Observers && !reads(field)) {
            if (field.audience == SyncAudience::Owner) WriteSyncEmpty(field, out);
            continue;
        }
        field.write(object, out);
    }
}
template <class C>
void WriteSyncFirstState(const C& object, std::span<const SyncField<C>> fields, engine::NetworkWriter& out) {
    WriteSyncFirstState(object, fields, out, [](const SyncField<C>&) { return true; });
}

// The update of one class level; true when one of the level's own bits was set.
template <class C>
bool WriteSyncUpdate(const C& object, std::span<const SyncField<C>> fields, std::uint32_t mask,
                     engine::NetworkWriter& out) {
    bool wroteMask = false;
    for (const auto& field : fields) {
        if (!(mask & field.bit) || field.type == SyncType::List) continue;
        if (!wroteMask) out.WritePackedUInt32(mask);
        wroteMask = true;
        field.write(object, out);
    }
    if (!wroteMask) out.WritePackedUInt32(mask);
    return wroteMask;
}

// Reads a first state of one class level (the mirror of WriteSyncFirstState); `read`
// (field, start) runs after each field read, with the field's offset in `in`. `owned`: the
// object is this client's, so the fields that are the owner's alone are in it.
template <class C>
void ReadSyncFirstState(C& object, std::span<const SyncField<C>> fields, engine::NetworkReader& in) {
    for (const auto& field : fields)
        if (field.read) field.read(object, in);
}
template <class C, class Read>
void ReadSyncFirstState(C& object, std::span<const SyncField<C>> fields, engine::NetworkReader& in, bool owned,
                        Read&& read) {
    for (const auto& field : fields) {
        if (!field.read || (field.audience == SyncAudience::OwnerAlone && !owned)) continue;
        const std::size_t start = in.Position();
        field.read(object, in);
        read(field, start);
    }
}

// Reads the update of one class level: the mask, then each field of the level whose bit
// is set, in bit order (lists never travel in an update). Returns the mask read.
template <class C>
std::uint32_t ReadSyncUpdate(C& object, std::span<const SyncField<C>> fields, engine::NetworkReader& in) {
    const std::uint32_t mask = in.ReadPackedUInt32();
    for (const auto& field : fields)
        if ((mask & field.bit) && field.type != SyncType::List && field.read) field.read(object, in);
    return mask;
}

}  // namespace zarvo
