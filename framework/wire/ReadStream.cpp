/*
 * Reads the counted and length-prefixed fields, checking each count or length against the
 * remaining bytes before its elements are taken.
 */
#include "framework/wire/ReadStream.hpp"

#include <string>

#include "framework/wire/SerializationError.hpp"

namespace zarvo {

std::int32_t ReadStream::Count(std::size_t leastElementBytes, CountLimit limit) {
    // Peeking leaves the field in place, so ReadCount can still read and check it when it is 1 or
    // more.
    if (limit.belowOneIsEmpty && reader_.PeekInt32() < 1) {
        // The field is consumed even when it means empty, so the next read starts after it.
        reader_.ReadInt32();
        return 0;
    }
    return reader_.ReadCount(leastElementBytes, limit.max);
}

void ReadStream::Bytes(std::vector<std::uint8_t>& bytes, std::int32_t maxBytes) {
    const std::int32_t length = Count(1, {.max = maxBytes, .belowOneIsEmpty = true});
    const auto read = reader_.ReadSpan(static_cast<std::size_t>(length));
    bytes.assign(read.begin(), read.end());
}

void ReadStream::SmallFloats(std::vector<float>& floats) {
    const std::uint8_t count = reader_.ReadByte();
    // Comes before the allocation: a count of 3 needs 12 bytes.
    reader_.Require(std::size_t{count} * 4);
    std::vector<float> read(count);
    for (float& f : read) f = reader_.ReadSingle();
    floats = std::move(read);
}

void ReadStream::Dictionary(StringDictionary& dictionary) {
    const std::int32_t length = reader_.ReadInt32();
    if (length < 1) {
        dictionary.clear();
        return;
    }
    // Lengths below 1 have returned already, so the cast cannot turn a negative into a huge size.
    if (static_cast<std::size_t>(length) > reader_.Remaining()) {
        const std::size_t missing = static_cast<std::size_t>(length) - reader_.Remaining();
        throw SerializationError("Dictionary of " + std::to_string(length) + " bytes exceeds the data by " +
                                 std::to_string(missing));
    }
    // A reader of its own keeps the entries from running past the blob into the packet's next
    // fields.
    EndianBinaryReader blob(reader_.ReadSpan(static_cast<std::size_t>(length)), reader_.BitConverter());
    ReadStream(blob).Entries(dictionary);
}

}  // namespace zarvo
