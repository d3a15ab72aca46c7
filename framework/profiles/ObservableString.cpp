/*
 * Converts a text property to and from bytes; the new value is stored before it is marked dirty.
 */
#include "framework/profiles/ObservableString.hpp"

#include "engine/base/Utf8.hpp"

namespace zarvo {

std::vector<std::uint8_t> ObservableString::ToBytes() const { return {value_.begin(), value_.end()}; }

void ObservableString::FromBytes(std::span<const std::uint8_t> bytes) {
    value_ = Utf8::Decode(bytes);
    MarkDirty();
}

}  // namespace zarvo
