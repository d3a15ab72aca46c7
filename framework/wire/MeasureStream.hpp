#pragma once
// The measuring stream of the framework's records: Size() is the number of bytes that
// WriteStream would write for the same fields, and what WriteStream would refuse throws
// the same SerializationError; nothing is written. In Least mode every text, byte field,
// list and dictionary counts as empty, which gives the least bytes a record of a type can
// take on the wire (LeastBytes), the bound of counts read from outside.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/OutputStream.hpp"
#include "framework/wire/WireStream.hpp"

namespace zarvo {

class SerializablePacket;

class MeasureStream : public OutputStream<MeasureStream> {
public:
    enum class Mode { Exact, Least };

    explicit MeasureStream(Mode mode = Mode::Exact) : least_(mode == Mode::Least) {}

    std::size_t Size() const { return size_; }

    using OutputStream::Dictionary;
    using OutputStream::Int32;

    void Byte(std::uint8_t) { size_ += 1; }
    void Bool(bool) { size_ += 1; }
    void Int32(std::int32_t) { size_ += 4; }
    void Float(float) { size_ += 4; }
    void Text(std::string_view value);
    void Bytes(std::span<const std::uint8_t> bytes, std::int32_t maxBytes = CountLimit::DefaultMaxBytes);
    void SmallFloats(std::span<const float> floats);
    void Dictionary(const StringDictionary* dictionary);

private:
    friend class OutputStream<MeasureStream>;

    bool Count(std::size_t count, CountLimit limit);
    void Nested(const SerializablePacket& record);

    bool least_;
    std::size_t size_ = 0;
};

// The least bytes a value of type T (a text, a number or a record) takes on the wire.
template <typename T>
std::size_t LeastBytes() {
    static const std::size_t bytes = [] {
        T value{};
        MeasureStream stream(MeasureStream::Mode::Least);
        SerializeValue(stream, value);
        return stream.Size();
    }();
    return bytes;
}

}  // namespace zarvo
