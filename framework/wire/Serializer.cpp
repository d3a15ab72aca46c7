/*
 * Keeps an action in one of two slots and lets the empty slot mark the direction that is refused.
 */
#include "framework/wire/Serializer.hpp"

#include <stdexcept>
#include <utility>

namespace zarvo {

Serializer Serializer::Write(WriteAction action) {
    Serializer s;
    s.write_ = std::move(action);
    return s;
}

Serializer Serializer::Read(ReadAction action) {
    Serializer s;
    s.read_ = std::move(action);
    return s;
}

void Serializer::ToBinaryWriter(EndianBinaryWriter& writer) const {
    // An empty action handed to Write fails here too, before the writer is touched.
    if (!write_) throw std::logic_error("This serializer was made for reading");
    write_(writer);
}

void Serializer::FromBinaryReader(EndianBinaryReader& reader) {
    if (!read_) throw std::logic_error("This serializer was made for writing");
    read_(reader);
}

}  // namespace zarvo
