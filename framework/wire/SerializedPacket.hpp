#pragma once
// The packet interface of a record declared once. A packet
//
//     class RoomAccessValidatePacket final : public SerializedPacket<RoomAccessValidatePacket> {
//     public:
//         std::string Token;
//         std::int32_t RoomId = 0;
//         template <class Stream> void Serialize(Stream& s) { s.Text(Token); s.Int32(RoomId); }
//     };
//
// gets ToBinaryWriter (WriteStream), FromBinaryReader (ReadStream), WireSize (MeasureStream)
// and a ToBytes that reserves exactly the bytes it writes, all from the one Serialize.
// A class derived from a packet that adds wire fields of its own overrides ToBinaryWriter,
// FromBinaryReader and WireSize together.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/wire/MeasureStream.hpp"
#include "framework/wire/ReadStream.hpp"
#include "framework/wire/SerializablePacket.hpp"
#include "framework/wire/WriteStream.hpp"

namespace zarvo {

template <typename Derived>
class SerializedPacket : public SerializablePacket {
public:
    void ToBinaryWriter(EndianBinaryWriter& writer) const override {
        WriteStream stream(writer);
        Fields().Serialize(stream);
    }
    void FromBinaryReader(EndianBinaryReader& reader) override {
        ReadStream stream(reader);
        static_cast<Derived&>(*this).Serialize(stream);
    }
    std::size_t WireSize() const override {
        MeasureStream stream;
        Fields().Serialize(stream);
        return stream.Size();
    }
    std::vector<std::uint8_t> ToBytes() const override { return WrittenBytes(WireSize()); }

    // A packet's equality lies in its own fields (each packet defaults operator==).
    friend bool operator==(const SerializedPacket&, const SerializedPacket&) { return true; }

private:
    // Writing and measuring streams only read the fields that Serialize hands them.
    Derived& Fields() const { return const_cast<Derived&>(static_cast<const Derived&>(*this)); }
};

}  // namespace zarvo
