#pragma once
// An ad-hoc packet made of one action: Serializer::Write(action) writes through the
// action, Serializer::Read(action) reads through it. Each works in its own direction
// only; using the other one is a programming error (std::logic_error).
#include <functional>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class Serializer final : public SerializablePacket {
public:
    using WriteAction = std::function<void(EndianBinaryWriter&)>;
    using ReadAction = std::function<void(EndianBinaryReader&)>;

    static Serializer Write(WriteAction action);
    static Serializer Read(ReadAction action);

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;

private:
    WriteAction write_;
    ReadAction read_;
};

}  // namespace zarvo
