#pragma once
// One declaration per record: the fields of a packet are listed once, in wire order, in
//
//     template <class Stream> void Serialize(Stream& s) { s.Text(Token); s.Int32(RoomId); ... }
//
// and the stream decides what a field line does. Writer and reader can therefore never
// disagree on the order or the form of a field. The framework's three streams:
//   WriteStream    appends each field to an EndianBinaryWriter (big-endian on the wire)
//   ReadStream     fills each field from an EndianBinaryReader; every count and length is
//                  bounded before anything is allocated
//   MeasureStream  adds up the bytes WriteStream would write, and refuses what it would
//                  refuse, without writing
// SerializedPacket turns a record's Serialize into the packet interface (ToBinaryWriter,
// FromBinaryReader, ToBytes, WireSize) once for all packets.
//
// The stream contract. A stream has `static constexpr bool Reading` and one member per field
// form; each takes the field by reference (a writing stream by const reference) and either
// moves it to or from the stream or throws SerializationError. Serialize holds nothing but
// field lines and is not const: a writing stream never changes the record. Another layer
// with its own encodings (packed integers, its own value forms) declares its own stream
// types with the same shape and keeps its records' Serialize exactly as packets do.
//
// The framework's field forms and their bytes:
//   Byte(std::uint8_t)                 1
//   Bool(bool)                         1: 1 or 0; any non-zero byte reads as true
//   Int32(std::int32_t or an enumeration of 4 bytes)   4
//   Float(float)                       4: the IEEE 754 single bits
//   Text(std::string)                  int16 byte length L (at most 32767), L bytes of UTF-8
//   Bytes(std::vector<std::uint8_t>)   int32 length L, L raw bytes; L below 1 reads as empty
//   SmallFloats(std::vector<float>)    one unsigned byte count (at most 255), the floats
//   Dictionary(StringDictionary, or std::optional of it)
//                                      int32 byte length B, then B bytes holding the bare
//                                      dictionary; an absent one is B = 0; B below 1 reads
//                                      as a present, empty dictionary
//   Entries(an OrderedDictionary of texts, int32 or floats)
//                                      the bare dictionary: int32 count, then key and value
//                                      per entry, in insertion order; a repeated key read
//                                      keeps its first position and takes the later value
//   Record(R)                          R's own fields in place, no length; read into a
//                                      freshly made R
//   List(std::vector<T>)               int32 count, then each text or record
//   KeyedRecords(OrderedDictionary<std::string, std::shared_ptr<R>>, make)
//                                      int32 count, then per entry the key text and the
//                                      record through its virtual packet interface; read
//                                      records are made by `make`, so a derived record
//                                      type fills itself
// Counts read from outside are refused when negative (unless the field says a count below
// 1 means an empty list), when above the field's CountLimit, and when the elements could
// not fit in the bytes that remain, each taking at least its least encoded size.
#include <cstdint>
#include <string>
#include <type_traits>

namespace zarvo {

// The bounds of one counted field.
struct CountLimit {
    static constexpr std::int32_t DefaultMax = 65536;
    // Raw byte fields: as much as one frame may carry.
    static constexpr std::int32_t DefaultMaxBytes = 1024 * 1024;

    std::int32_t max = DefaultMax;
    // A count of 0 or less is the wire form of an absent list: it reads as empty.
    bool belowOneIsEmpty = false;
};

// The 4-byte enumerations that travel as Int32.
template <typename E>
concept Enum32 = std::is_enum_v<E> && sizeof(E) == 4;

// A text, a number or a record as one value of a list or dictionary.
template <typename Stream, typename T>
void SerializeValue(Stream& s, T& value) {
    using V = std::remove_const_t<T>;
    if constexpr (std::is_same_v<V, std::string>) {
        s.Text(value);
    } else if constexpr (std::is_same_v<V, std::int32_t>) {
        s.Int32(value);
    } else if constexpr (std::is_same_v<V, float>) {
        s.Float(value);
    } else {
        s.Record(value);
    }
}

}  // namespace zarvo
