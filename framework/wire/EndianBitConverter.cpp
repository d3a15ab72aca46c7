/*
 * Holds the two shared converters as constexpr function statics, so they need no run-time
 * initialization and references to them stay valid.
 */
#include "framework/wire/EndianBitConverter.hpp"

namespace zarvo {

const EndianBitConverter& EndianBitConverter::Big() {
    static constexpr EndianBitConverter instance(Endianness::BigEndian);
    return instance;
}

const EndianBitConverter& EndianBitConverter::Little() {
    static constexpr EndianBitConverter instance(Endianness::LittleEndian);
    return instance;
}

}  // namespace zarvo
