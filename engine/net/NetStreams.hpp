#pragma once
// The streams through which a record's one field declaration
//
//     template <class Stream> void Serialize(Stream& s) { s.Int(hash); s.Float(castTimeEnd); ... }
//
// both writes and reads it in the multiplayer layer's encodings. A stream has
// `static constexpr bool Reading` and one member per field form:
//   Int(std::int32_t)      packed unsigned 32-bit (two's complement for negatives)
//   Long(std::int64_t)     packed unsigned 64-bit
//   Enum(E)                4-byte little-endian integer, not packed
//   Float(float)           4 bytes, Bool(bool) 1 byte, Text(std::string) 16-bit count + UTF-8
//   Ref(std::uint32_t id)  an object's network id, packed; 0 is none. A reading stream asks its
//                          resolver whether it has that object and reads an unknown id as 0
//   Array(std::vector<T>)  16-bit count, then each element (texts, ints or records); a missing
//                          optional array is written with count 0 and always read back present
//   Record(R)              R's own Serialize in place
// Reading refuses (NetEncodingError) a count whose elements cannot fit in the bytes left.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"

namespace engine {

// An array element: a text, an int or a record.
template <class Stream, class T>
void SerializeElement(Stream& s, T& v) {
    if constexpr (std::is_same_v<T, std::string>)
        s.Text(v);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        s.Int(v);
    else
        s.Record(v);
}

class NetWriteStream {
public:
    static constexpr bool Reading = false;

    explicit NetWriteStream(NetworkWriter& writer) : w_(writer) {}

    void Int(const std::int32_t& v) { w_.WritePackedUInt32(static_cast<std::uint32_t>(v)); }
    void Long(const std::int64_t& v) { w_.WritePackedUInt64(static_cast<std::uint64_t>(v)); }
    template <class E>
    requires(std::is_enum_v<E> && sizeof(E) == 4) void Enum(const E& v) { w_.WriteInt32(static_cast<std::int32_t>(v)); }
    void Float(const float& v) { w_.WriteFloat(v); }
    void Bool(const bool& v) { w_.WriteBool(v); }
    void Text(const std::string& v) { w_.WriteText(v); }
    void Ref(const std::uint32_t& netId) { w_.WritePackedUInt32(netId); }
    template <class R>
    void Record(R& record) {
        record.Serialize(*this);
    }
    template <class T>
    void Array(std::vector<T>& values) {
        if (values.size() > 0xFFFF) throw NetEncodingError("array of " + std::to_string(values.size()) + " elements");
        w_.WriteUInt16(static_cast<std::uint16_t>(values.size()));
        for (auto& v : values) SerializeElement(*this, v);
    }
    template <class T>
    void Array(std::optional<std::vector<T>>& values) {
        if (values) {
            Array(*values);
        } else {
            w_.WriteUInt16(0);
        }
    }

private:
    NetworkWriter& w_;
};

class NetReadStream {
public:
    static constexpr bool Reading = true;
    // Whether this side has the object of a network id; none resolves every id.
    using Resolver = std::function<bool(std::uint32_t netId)>;

    explicit NetReadStream(NetworkReader& reader, Resolver resolver = {}) : r_(reader), resolve_(std::move(resolver)) {}

    void Int(std::int32_t& v) { v = static_cast<std::int32_t>(r_.ReadPackedUInt32()); }
    void Long(std::int64_t& v) { v = static_cast<std::int64_t>(r_.ReadPackedUInt64()); }
    template <class E>
    requires(std::is_enum_v<E> && sizeof(E) == 4) void Enum(E& v) { v = static_cast<E>(r_.ReadInt32()); }
    void Float(float& v) { v = r_.ReadFloat(); }
    void Bool(bool& v) { v = r_.ReadBool(); }
    void Text(std::string& v) { v = r_.ReadText(); }
    void Ref(std::uint32_t& netId) {
        netId = r_.ReadPackedUInt32();
        if (netId != 0 && resolve_ && !resolve_(netId)) netId = 0;
    }
    template <class R>
    void Record(R& record) {
        record.Serialize(*this);
    }
    template <class T>
    void Array(std::vector<T>& values) {
        const std::uint16_t count = r_.ReadUInt16();
        if (count > r_.Remaining())
            throw NetEncodingError("array of " + std::to_string(count) + " elements in " +
                                   std::to_string(r_.Remaining()) + " bytes");
        values.assign(count, T{});
        for (auto& v : values) SerializeElement(*this, v);
    }
    template <class T>
    void Array(std::optional<std::vector<T>>& values) {
        values.emplace();
        Array(*values);
    }

private:
    NetworkReader& r_;
    Resolver resolve_;
};

// A record's bytes, and a record read back from bytes (every byte must be used).
template <class R>
std::vector<std::uint8_t> NetWrite(const R& record) {
    NetworkWriter writer;
    NetWriteStream stream(writer);
    const_cast<R&>(record).Serialize(stream);  // a writing stream never changes the record
    return writer.TakeBytes();
}

template <class R>
R NetRead(std::span<const std::uint8_t> bytes, NetReadStream::Resolver resolver = {}) {
    NetworkReader reader(bytes);
    NetReadStream stream(reader, std::move(resolver));
    R record{};
    record.Serialize(stream);
    if (reader.Remaining() != 0)
        throw NetEncodingError(std::to_string(reader.Remaining()) + " bytes left after the record");
    return record;
}

}  // namespace engine
