#pragma once
// The writing stream of the framework's records: each field of Serialize is appended to an
// EndianBinaryWriter in the forms of WireStream.hpp. What cannot be encoded (a text of
// 32768 UTF-8 bytes or more, more elements than the field's limit, more than 255 small
// floats, a keyed entry without its record) throws SerializationError; the bytes written
// so far are then incomplete and must be dropped.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/EndianBinaryWriter.hpp"
#include "framework/wire/OutputStream.hpp"
#include "framework/wire/WireStream.hpp"

namespace zarvo {

class SerializablePacket;

class WriteStream : public OutputStream<WriteStream> {
public:
    explicit WriteStream(EndianBinaryWriter& writer) : writer_(writer) {}

    using OutputStream::Dictionary;
    using OutputStream::Int32;

    void Byte(std::uint8_t value) { writer_.Write(value); }
    void Bool(bool value) { writer_.Write(value); }
    void Int32(std::int32_t value) { writer_.Write(value); }
    void Float(float value) { writer_.Write(value); }
    void Text(std::string_view value) { writer_.Write(value); }
    void Bytes(std::span<const std::uint8_t> bytes, std::int32_t maxBytes = CountLimit::DefaultMaxBytes);
    void SmallFloats(std::span<const float> floats);
    void Dictionary(const StringDictionary* dictionary);

private:
    friend class OutputStream<WriteStream>;

    bool Count(std::size_t count, CountLimit limit) {
        writer_.Write(CheckedOutputCount(count, limit));
        return true;
    }
    void Nested(const SerializablePacket& record);

    EndianBinaryWriter& writer_;
};

}  // namespace zarvo
