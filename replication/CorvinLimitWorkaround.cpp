/*
 * Keeps an encoded copy of marked component fields on the server and rebuilds the fields from such
 * a copy on clients. Collect files the fields by kind, and from then on fields[i] and values[i] of
 * a kind belong together; the other steps rely on that shared position. On the server Start fills
 * the values, and Update compares fresh encodings with them and sends the differences. On a client
 * OnDeserialize and ApplyListChange store what ReadElement gives, and CopyToField decodes it into
 * the component.
 */
#include "replication/CorvinLimitWorkaround.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace {

// Equals the sizes of mirrors_ and kHashes and the value of MirrorKind::Unsupported, so a loop
// below it covers just the kinds that have a list.
constexpr int kKinds = 6;
constexpr std::uint8_t kAdd = 0, kClear = 1, kInsert = 2, kRemove = 3, kRemoveAt = 4, kSet = 5, kDirty = 6;

// Reads one element of a kind and gives its encoding back (so a malformed one reads nothing).
std::vector<std::uint8_t> ReadElement(int kind, engine::NetworkReader& r) {
    // Decoding and encoding again leaves the same form that MirrorValue produces, so stored
    // elements can be compared as bytes.
    engine::NetworkWriter w;
    switch (static_cast<MirrorKind>(kind)) {
        case MirrorKind::Text:
            w.WriteText(r.ReadText());
            break;
        case MirrorKind::Float:
            w.WriteFloat(r.ReadFloat());
            break;
        // Both kinds share one encoding: a signed value travels as its unsigned bit pattern, so -1
        // is sent as 4294967295 and becomes -1 again in CopyToField.
        case MirrorKind::Int:
        case MirrorKind::UInt:
            w.WritePackedUInt32(r.ReadPackedUInt32());
            break;
        case MirrorKind::Long:
            w.WritePackedUInt64(r.ReadPackedUInt64());
            break;
        default:
            w.WriteBool(r.ReadBool());
            break;
    }
    return w.TakeBytes();
}

}  // namespace

// The address must point at an object of the very C++ type that the kind stands for, since the
// void pointer is cast unchecked. Unsupported yields no bytes.
std::vector<std::uint8_t> MirrorValue(MirrorKind kind, void* address) {
    engine::NetworkWriter w;
    switch (kind) {
        case MirrorKind::Text:
            w.WriteText(*static_cast<std::string*>(address));
            break;
        case MirrorKind::Float:
            w.WriteFloat(*static_cast<float*>(address));
            break;
        case MirrorKind::Int:
            w.WritePackedUInt32(static_cast<std::uint32_t>(*static_cast<std::int32_t*>(address)));
            break;
        case MirrorKind::UInt:
            w.WritePackedUInt32(*static_cast<std::uint32_t*>(address));
            break;
        case MirrorKind::Long:
            w.WritePackedUInt64(static_cast<std::uint64_t>(*static_cast<std::int64_t*>(address)));
            break;
        case MirrorKind::Bool:
            w.WriteBool(*static_cast<bool*>(address));
            break;
        case MirrorKind::Unsupported:
            break;
    }
    return w.TakeBytes();
}

// ---- The tables ----

std::vector<CorvinFields::Entry>& CorvinFields::Table() {
    static std::vector<Entry> table;
    return table;
}

// The first entry wins when a class is declared twice. The pointer goes into the table's vector
// and holds only until the next Declare.
const CorvinFields::Entry* CorvinFields::Find(std::type_index type) {
    for (const Entry& e : Table())
        if (e.type == type) return &e;
    return nullptr;
}

std::vector<const MarkedField*> CorvinFields::GetFieldsWithAttribute(std::type_index type) {
    std::vector<const MarkedField*> out;
    // Take a class with public field c, its base with b and the root with a: the result is c, b,
    // a, b, a, a, and each entry later gets an element of its own. A class without an entry yields
    // nothing, even if its base has one.
    for (const Entry* level = Find(type); level; level = Find(level->base)) {
        for (const MarkedField& f : level->fields) out.push_back(&f);
        // A class's fields include the non-private fields that it inherits.
        for (const Entry* up = Find(level->base); up; up = Find(up->base))
            for (const MarkedField& f : up->fields)
                if (!f.isPrivate) out.push_back(&f);
    }
    return out;
}

// ---- The component ----

bool CorvinLimitWorkaround::IsMirrorList(std::uint32_t hash) {
    for (std::uint32_t h : kHashes)
        if (h == hash) return true;
    return false;
}

void CorvinLimitWorkaround::Awake() { Collect(); }

// Awake and Start both call this; the flag keeps the second run from filing the fields twice.
// Fields declared after the first run are not picked up.
void CorvinLimitWorkaround::Collect() {
    if (collected_) return;
    collected_ = true;
    for (engine::net::NetworkBehaviour* behaviour : Owner().GetComponents<engine::net::NetworkBehaviour>())
        for (const MarkedField* field : CorvinFields::GetFieldsWithAttribute(typeid(*behaviour))) {
            // Unsupported has the value 6, one past the last of the six lists, so it must not
            // reach the index below.
            if (field->kind == MirrorKind::Unsupported) {
                Logs::Error("Unsupported [Corvin_] type: " + field->typeName + " " + field->name);
                continue;
            }
            mirrors_[static_cast<int>(field->kind)].fields.push_back({field, behaviour});
        }
}

void CorvinLimitWorkaround::Start() {
    Collect();
    // A process that is both server and client takes this branch, so there the values come from
    // the fields and not the other way round.
    if (engine::net::NetworkSides::Current().IsServer()) {
        for (int kind = 0; kind < kKinds; ++kind) {
            Mirror& m = mirrors_[kind];
            for (const FieldInfoAndObject& f : m.fields) {
                // The value goes in first because SendChange reads the element from the list.
                m.values.push_back(MirrorValue(f.field->kind, f.field->address(*f.obj)));
                SendChange(kind, kAdd, m.values.size() - 1);
            }
        }
    } else if (engine::net::NetworkSides::Current().IsClient()) {
        for (int kind = 0; kind < kKinds; ++kind)
            for (std::size_t i = 0; i < mirrors_[kind].values.size(); ++i) CopyToField(kind, i);
    }
}

void CorvinLimitWorkaround::Update() {
    if (!engine::net::NetworkSides::Current().IsServer()) return;
    for (int kind = 0; kind < kKinds; ++kind) {
        Mirror& m = mirrors_[kind];
        for (std::size_t i = 0; i < m.fields.size() && i < m.values.size(); ++i) {
            std::vector<std::uint8_t> now =
                MirrorValue(m.fields[i].field->kind, m.fields[i].field->address(*m.fields[i].obj));
            // Encodings are compared, not the fields themselves. An int going from 5 to 7 gives
            // other bytes and is sent as one kSet at i; a field that is back at its old value by
            // the next update sends nothing.
            if (now == m.values[i]) continue;
            m.values[i] = std::move(now);
            SendChange(kind, kSet, i);
        }
    }
}

void CorvinLimitWorkaround::SendChange(int kind, std::uint8_t op, std::size_t index) const {
    const engine::net::NetworkSides& sides = engine::net::NetworkSides::Current();
    const engine::net::NetworkIdentity* identity = Identity();
    if (!sides.server || !identity || identity->NetId() == 0) return;
    engine::NetworkWriter w;
    w.WritePackedUInt32(identity->NetId());
    w.WritePackedUInt32(kHashes[kind]);
    w.WriteByte(op);
    w.WritePackedUInt32(static_cast<std::uint32_t>(index));
    for (std::uint8_t b : mirrors_[kind].values[index]) w.WriteByte(b);
    for (std::uint32_t observer : identity->Observers())
        if (engine::net::NetworkConnection* c = sides.server->Find(observer); c && c->IsReady())
            c->Send(kListChangeMessage, w.Bytes(), syncChannel);
}

bool CorvinLimitWorkaround::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    if (!initialState) {
        writer.WritePackedUInt32(DirtyMask());
        return false;
    }
    for (const Mirror& m : mirrors_) {
        // The lists carry neither hash nor kind, so OnDeserialize must read them in this same
        // order.
        writer.WriteUInt16(static_cast<std::uint16_t>(m.values.size()));
        for (const auto& value : m.values)
            for (std::uint8_t b : value) writer.WriteByte(b);
    }
    return true;
}

void CorvinLimitWorkaround::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    if (!initialState) {
        reader.ReadPackedUInt32();
        return;
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        const std::uint16_t count = reader.ReadUInt16();
        // Each element takes at least one byte: a count past the end is refused before reading.
        if (count > reader.Remaining()) throw engine::NetEncodingError("a mirror list count past the end");
        // Gathered aside and moved in at the end, so a throw while reading leaves the old list of
        // this kind in place.
        std::vector<std::vector<std::uint8_t>> values;
        for (std::uint16_t i = 0; i < count; ++i) values.push_back(ReadElement(kind, reader));
        mirrors_[kind].values = std::move(values);
    }
}

bool CorvinLimitWorkaround::ApplyListChange(std::uint32_t hash, std::uint8_t op, std::uint32_t index,
                                            engine::NetworkReader& element) {
    int kind = 0;
    while (kind < kKinds && kHashes[kind] != hash) ++kind;
    if (kind == kKinds || op > kDirty) return false;
    std::vector<std::uint8_t> value = ReadElement(kind, element);
    auto& values = mirrors_[kind].values;
    switch (op) {
        // The element goes to the end whatever index says; index matters afterwards, for
        // CopyToField. An add with index 3 to a list of three lands at 3 and fills field 3.
        case kAdd:
            values.push_back(std::move(value));
            break;
        case kClear:
            values.clear();
            break;
        case kInsert:
            if (index > values.size()) return false;
            values.insert(values.begin() + index, std::move(value));
            break;
        case kRemove:
            std::erase(values, value);
            break;
        case kRemoveAt:
            if (index >= values.size()) return false;
            values.erase(values.begin() + index);
            break;
        default:  // set and dirty
            if (index >= values.size()) return false;
            values[index] = std::move(value);
            break;
    }
    CopyToField(kind, index);
    return true;
}

void CorvinLimitWorkaround::CopyToField(int kind, std::size_t index) {
    Mirror& m = mirrors_[kind];
    // After a clear, or a removal at the end, index has no element left and nothing is copied. An
    // element beyond the fields known here stays in the list only.
    if (index >= m.values.size() || index >= m.fields.size()) return;
    engine::NetworkReader r(m.values[index]);
    void* at = m.fields[index].field->address(*m.fields[index].obj);
    switch (static_cast<MirrorKind>(kind)) {
        case MirrorKind::Text:
            *static_cast<std::string*>(at) = r.ReadText();
            break;
        case MirrorKind::Float:
            *static_cast<float*>(at) = r.ReadFloat();
            break;
        case MirrorKind::Int:
            *static_cast<std::int32_t*>(at) = static_cast<std::int32_t>(r.ReadPackedUInt32());
            break;
        case MirrorKind::UInt:
            *static_cast<std::uint32_t*>(at) = r.ReadPackedUInt32();
            break;
        case MirrorKind::Long:
            *static_cast<std::int64_t*>(at) = static_cast<std::int64_t>(r.ReadPackedUInt64());
            break;
        default:
            *static_cast<bool*>(at) = r.ReadBool();
            break;
    }
}

}  // namespace zarvo
