/*
 * Checks the exact bytes EndianBinaryWriter produces, mostly by comparing a hex dump, and in
 * several tests reads them back with EndianBinaryReader. The converter given to both sides sets
 * the byte order; without one, numbers go out big-endian. Other tests cover the limits: text too
 * long for its length field, and offsets that would run past a buffer or the written data.
 */
#include "framework/wire/EndianBinaryWriter.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/EndianBitConverter.hpp"
#include "framework/wire/SerializationError.hpp"
#include "tests/framework/ByteFixtures.hpp"

namespace zarvo {
namespace {

using test::Hex;
using test::ToHex;

TEST(EndianBinaryWriterTest, NumbersAreBigEndianOnTheWire) {
    EndianBinaryWriter w;
    w.Write(true);
    w.Write(false);
    w.Write(std::uint8_t{0xAB});
    w.Write(std::int8_t{-2});
    w.Write(std::int16_t{-1});
    w.Write(std::uint16_t{0x1234});
    w.Write(std::int32_t{0x01020304});
    w.Write(std::uint32_t{0xFFFFFFFD});
    w.Write(std::int64_t{0x0102030405060708});
    w.Write(std::uint64_t{1});
    w.Write(1.0f);
    w.Write(-2.0);
    EXPECT_EQ(ToHex(w.Data()),
              "01 00 AB FE FF FF 12 34 01 02 03 04 FF FF FF FD 01 02 03 04 05 06 07 08 "
              "00 00 00 00 00 00 00 01 3F 80 00 00 C0 00 00 00 00 00 00 00");

    // The bytes carry no type marks, so the reads must repeat the types and order of the writes; a
    // wrong width would shift each value after it.
    EndianBinaryReader r(w.Data());
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_EQ(r.ReadByte(), 0xAB);
    EXPECT_EQ(r.ReadSByte(), -2);
    EXPECT_EQ(r.ReadInt16(), -1);
    EXPECT_EQ(r.ReadUInt16(), 0x1234);
    EXPECT_EQ(r.ReadInt32(), 0x01020304);
    EXPECT_EQ(r.ReadUInt32(), 0xFFFFFFFDu);
    EXPECT_EQ(r.ReadInt64(), 0x0102030405060708);
    EXPECT_EQ(r.ReadUInt64(), 1u);
    EXPECT_EQ(r.ReadSingle(), 1.0f);
    EXPECT_EQ(r.ReadDouble(), -2.0);
    EXPECT_TRUE(r.AtEnd());
}

TEST(EndianBinaryWriterTest, LittleConverterReversesTheOrder) {
    EndianBinaryWriter w(EndianBitConverter::Little());
    w.Write(std::int32_t{0x01020304});
    w.Write(1.0f);
    EXPECT_EQ(ToHex(w.Data()), "04 03 02 01 00 00 80 3F");
    // The reader needs the same converter as the writer, since nothing in the bytes tells the
    // order.
    EndianBinaryReader r(w.Data(), EndianBitConverter::Little());
    EXPECT_EQ(r.ReadInt32(), 0x01020304);
    EXPECT_EQ(r.ReadSingle(), 1.0f);
}

TEST(EndianBinaryWriterTest, TextIsSixteenBitLengthAndUtf8) {
    EndianBinaryWriter w;
    // A literal has to go out as text. A plain pointer also converts to bool, which would write
    // one byte here instead of the two length bytes 00 00.
    w.Write("");
    w.Write(std::string("ab"));
    w.Write("상점");  // 3 bytes per syllable
    EXPECT_EQ(ToHex(w.Data()), "00 00 00 02 61 62 00 06 EC 83 81 EC A0 90");
    EndianBinaryReader r(w.Data());
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.ReadString(), "ab");
    EXPECT_EQ(r.ReadString(), "상점");
}

TEST(EndianBinaryWriterTest, TextOf32768BytesOrMoreIsRefusedAndNothingIsWritten) {
    EndianBinaryWriter w;
    // 32767 (7F FF) is the largest length a signed 16-bit field holds; one more would read back as
    // negative.
    w.Write(std::string(32767, 'x'));
    EXPECT_EQ(w.Size(), 2u + 32767u);
    EXPECT_EQ(ToHex(w.Data().first(2)), "7F FF");

    EndianBinaryWriter refused;
    // One byte goes in first, so a final size of 1 shows that the refused text left neither a
    // length nor characters behind.
    refused.Write(std::int8_t{7});
    try {
        refused.Write(std::string(32768, 'x'));
        FAIL() << "an over-long text was written";
    } catch (const SerializationError& e) {
        EXPECT_STREQ(e.what(), "String is too long to be written like this");
    }
    EXPECT_EQ(refused.Size(), 1u);

    std::string syllables;
    // The limit counts UTF-8 bytes, not characters: 10922 syllables of 3 bytes make 32766 and
    // pass, while one more makes 32769 and is refused.
    for (int i = 0; i < 10922; ++i) syllables += "가";
    EXPECT_NO_THROW(EndianBinaryWriter().Write(syllables));  // 32766 bytes
    syllables += "가";                                       // 32769 bytes
    EXPECT_THROW(EndianBinaryWriter().Write(syllables), SerializationError);
}

TEST(EndianBinaryWriterTest, ConverterChecksItsBuffer) {
    const auto& big = EndianBitConverter::Big();
    std::uint8_t buffer[4] = {};
    // Offset 2 is the last that fits two bytes in a buffer of four. Below, four bytes from offset
    // 1 would end at 5, so both directions throw.
    big.CopyBytes(std::int16_t{0x0102}, buffer, 2);
    EXPECT_EQ(buffer[2], 1);
    EXPECT_EQ(buffer[3], 2);
    EXPECT_THROW(big.CopyBytes(std::int32_t{1}, buffer, 1), std::out_of_range);
    EXPECT_EQ(big.ToInt16(buffer, 2), 0x0102);
    EXPECT_THROW(big.ToInt32(buffer, 1), std::out_of_range);
    EXPECT_TRUE(big.ToBoolean(std::array<std::uint8_t, 1>{0x80}, 0));  // any non-zero byte
}

TEST(EndianBinaryWriterTest, LengthPatchOverwritesInPlace) {
    EndianBinaryWriter w;
    w.Write(std::int32_t{0});
    w.Write(std::uint8_t{9});
    // The first argument is the offset and the second the value. The patch replaces four existing
    // bytes and never extends the data: at offset 2 it would end at 6, past the 5 written.
    w.WriteInt32At(0, 1);
    EXPECT_EQ(ToHex(w.Data()), "00 00 00 01 09");
    EXPECT_THROW(w.WriteInt32At(2, 1), std::out_of_range);
}

}  // namespace
}  // namespace zarvo
