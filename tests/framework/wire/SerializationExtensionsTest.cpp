/*
 * Checks the byte forms of dictionaries, text lists, packet lists and small float arrays, in both
 * directions. Dictionaries have two forms: ToBytes and FromBytes use a bare count followed by the
 * pairs, while WriteDictionary and ReadDictionary put a byte length before that. FromBytes adds to
 * the target it is given instead of replacing it, and the failure tests check that a refused input
 * leaves the target as it was. The last tests cover arrays with a one-byte count and a Serializer
 * that works in a single direction.
 */
#include "framework/wire/SerializationExtensions.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/packets/IntPairPacket.hpp"
#include "framework/wire/SerializablePacket.hpp"
#include "framework/wire/SerializationError.hpp"
#include "framework/wire/Serializer.hpp"
#include "tests/framework/ByteFixtures.hpp"

namespace zarvo {
namespace {

namespace SE = SerializationExtensions;
using test::Hex;
using test::ToHex;

TEST(SerializationExtensionsTest, DictionaryInsideAPacketIsLengthPrefixed) {
    auto blob = [](const std::optional<StringDictionary>& d) {
        EndianBinaryWriter w;
        SE::WriteDictionary(w, d);
        return ToHex(w.Data());
    };
    // An absent dictionary is a length of 0 with nothing after it. An empty one has length 4, the
    // size of its zero count, so the two differ on the wire.
    EXPECT_EQ(blob(std::nullopt), "00 00 00 00");
    EXPECT_EQ(blob(StringDictionary{}), "00 00 00 04 00 00 00 00");
    // The length 0A is 10: 4 bytes of count, then 3 for "a" and 3 for "b", each a 2-byte length
    // and one character.
    EXPECT_EQ(blob(StringDictionary{{"a", "b"}}), "00 00 00 0A 00 00 00 01 00 01 61 00 01 62");

    for (const char* hex : {"00 00 00 00", "FF FF FF FF"}) {  // length below 1: empty
        const auto data = Hex(hex);
        EndianBinaryReader r(data);
        EXPECT_TRUE(SE::ReadDictionary(r).empty());
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(SerializationExtensionsTest, DictionariesGoOutInInsertionOrder) {
    const StringDictionary texts{{"zeta", "1"}, {"alpha", "2"}};
    // This form starts directly with the count of 2; no byte length comes before it.
    EXPECT_EQ(ToHex(SE::ToBytes(texts)), "00 00 00 02 00 04 7A 65 74 61 00 01 31 00 05 61 6C 70 68 61 00 01 32");
    StringDictionary back;
    SE::FromBytes(back, SE::ToBytes(texts));
    EXPECT_EQ(back.begin()->first, "zeta");
    EXPECT_EQ(ToHex(SE::ToBytes(IntDictionary{{9, 1}, {2, 3}})),
              "00 00 00 02 00 00 00 09 00 00 00 01 00 00 00 02 00 00 00 03");
    EXPECT_EQ(SE::ToReadableString(texts), "[zeta : 1; alpha : 2]");
}

TEST(SerializationExtensionsTest, DictionaryBlobReadingKeepsTheLaterOfTwoEqualKeysInTheFirstPlace) {
    // count 3: "k" -> "1", "j" -> "x", "k" -> "2"
    const auto data = Hex("00 00 00 16 00 00 00 03 00 01 6B 00 01 31 00 01 6A 00 01 78 00 01 6B 00 01 32 FF");
    // The length 16 hex is 22 bytes: 4 of count and three pairs of 6. The closing FF lies outside
    // the blob and must be left for the next read.
    EndianBinaryReader r(data);
    const StringDictionary d = SE::ReadDictionary(r);
    EXPECT_EQ(d, (StringDictionary{{"k", "2"}, {"j", "x"}}));
    EXPECT_EQ(r.ReadByte(), 0xFF);  // exactly the blob was consumed
}

TEST(SerializationExtensionsTest, MalformedDictionariesAreRefusedAndLeaveTheTargetAlone) {
    // Counts and lengths inside the blob are held against the blob, not just against the data. In
    // the last case the 6 bytes are used up by the count and the key's length, leaving none of the
    // 5 bytes announced for the key.
    const char* malformed[] = {
        "00 00 00 10 00 00 00 01",              // blob longer than the data
        "00 00 00 04 00 00 00 01",              // one pair announced, none inside the blob
        "00 00 00 08 7F FF FF FF 00 00 00 00",  // count far beyond the blob
        "00 00 00 08 FF FF FF FE 00 00 00 00",  // negative count
        "00 00 00 06 00 00 00 01 00 05",        // key longer than the blob
    };
    for (const char* hex : malformed) {
        const auto data = Hex(hex);
        EndianBinaryReader r(data);
        EXPECT_THROW(SE::ReadDictionary(r), SerializationError) << hex;
    }

    StringDictionary target{{"kept", "1"}};
    // The first pair, "a" and "b", is complete and the second breaks off in its key. Even the
    // complete pair must not reach the target.
    EXPECT_THROW(SE::FromBytes(target, Hex("00 00 00 02 00 01 61 00 01 62 00 01")), SerializationError);
    EXPECT_EQ(target, (StringDictionary{{"kept", "1"}}));
}

TEST(SerializationExtensionsTest, DictionaryFormsRoundTripAndMergeIntoTheTarget) {
    const IntDictionary ints{{1, -1}, {7, 70000}};
    EXPECT_EQ(ToHex(SE::ToBytes(ints)), "00 00 00 02 00 00 00 01 FF FF FF FF 00 00 00 07 00 01 11 70");
    IntDictionary intsBack{{1, 5}, {2, 2}};
    // Key 1 changes from 5 to -1 in place, key 2 isn't in the bytes and stays, and key 7 is new
    // and goes to the end.
    EXPECT_EQ(SE::FromBytes(intsBack, SE::ToBytes(ints)), (IntDictionary{{1, -1}, {2, 2}, {7, 70000}}));

    const StringIntDictionary named{{"hp", 100}};
    StringIntDictionary namedBack;
    EXPECT_EQ(SE::FromBytes(namedBack, SE::ToBytes(named)), named);

    const StringFloatDictionary floats{{"speed", 1.5f}};
    EXPECT_EQ(ToHex(SE::ToBytes(floats)), "00 00 00 01 00 05 73 70 65 65 64 3F C0 00 00");
    StringFloatDictionary floatsBack;
    EXPECT_EQ(SE::FromBytes(floatsBack, SE::ToBytes(floats)), floats);

    const StringDictionary texts{{"kel.roomName", "마을"}, {"a", ""}};
    StringDictionary textsBack{{"other", "x"}};
    SE::FromBytes(textsBack, SE::ToBytes(texts));
    // Present keys keep their place; new ones follow in wire order.
    EXPECT_EQ(textsBack, (StringDictionary{{"other", "x"}, {"kel.roomName", "마을"}, {"a", ""}}));

    EndianBinaryWriter w;
    // A null dictionary is written as a zero count, the same four bytes an empty one has in this
    // form.
    SE::ToWriter(nullptr, w);
    EXPECT_EQ(ToHex(w.Data()), "00 00 00 00");
}

TEST(SerializationExtensionsTest, ReadableForm) {
    EXPECT_EQ(SE::ToReadableString(StringDictionary{{"a", "b"}}), "[a : b]");
    EXPECT_EQ(SE::ToReadableString(StringDictionary{{"a", "b"}, {"c", "d"}}), "[a : b; c : d]");
    EXPECT_EQ(SE::ToReadableString(StringDictionary{}), "[none]");
    // Absent and empty dictionaries read the same in this form, so the text can't be used to tell
    // them apart.
    EXPECT_EQ(SE::ToReadableString(std::optional<StringDictionary>{}), "[none]");
}

TEST(SerializationExtensionsTest, StringListAppendsAndRefusesImpossibleCounts) {
    const std::vector<std::string> names{"Global", "길드"};
    const auto bytes = SE::ToBytes(names);
    EXPECT_EQ(ToHex(bytes), "00 00 00 02 00 06 47 6C 6F 62 61 6C 00 06 EA B8 B8 EB 93 9C");
    std::vector<std::string> list{"first"};
    SE::FromBytes(list, bytes);
    // The decoded names follow the entry already there; a caller who wants only the decoded ones
    // must start with an empty list.
    EXPECT_EQ(list, (std::vector<std::string>{"first", "Global", "길드"}));

    std::vector<std::string> untouched{"x"};
    EXPECT_THROW(SE::FromBytes(untouched, Hex("7F FF FF FF 00 00")), SerializationError);
    // Each text takes at least its 2 length bytes, so two texts need 4 and only 3 follow the
    // count.
    EXPECT_THROW(SE::FromBytes(untouched, Hex("00 00 00 02 00 00 00")), SerializationError);
    EXPECT_EQ(untouched, (std::vector<std::string>{"x"}));
    // A single text becomes its plain UTF-8 bytes, without the length it has inside a list.
    EXPECT_EQ(ToHex(SE::ToBytes("상")), "EC 83 81");
}

TEST(SerializationExtensionsTest, PacketListsByValueOrHandle) {
    std::vector<std::shared_ptr<IntPairPacket>> packets;
    for (int i = 1; i <= 2; ++i) {
        auto p = std::make_shared<IntPairPacket>();
        p->A = i;
        p->B = -i;
        packets.push_back(p);
    }
    // Handles are written as the records they point to: a count, then A and B of each as 4 bytes.
    // No trace of the handle remains, so the same bytes can be read into a list of values.
    const auto bytes = SE::ToBytes(packets);
    EXPECT_EQ(ToHex(bytes), "00 00 00 02 00 00 00 01 FF FF FF FF 00 00 00 02 FF FF FF FE");

    std::vector<IntPairPacket> values;
    // The callback supplies a fresh packet for each element, which is then filled from the bytes.
    SE::FromBytes(values, bytes, [] { return IntPairPacket{}; });
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].A, 2);
    EXPECT_EQ(values[1].B, -2);
    EXPECT_EQ(SE::ToBytes(values), bytes);

    // A count that cannot fit never makes a million packets.
    int made = 0;
    std::vector<IntPairPacket> none;
    // 00 0F 42 40 is a count of 1000000 with 4 bytes after it. The count has to be refused before
    // the callback runs, so made stays 0.
    EXPECT_THROW(SE::FromBytes(none, Hex("00 0F 42 40 00 00 00 01"),
                               [&] {
                                   ++made;
                                   return IntPairPacket{};
                               }),
                 SerializationError);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(none.empty());
}

TEST(SerializationExtensionsTest, SmallFloatArrayHasAByteCount) {
    EndianBinaryWriter w;
    SerializablePacket::WriteSmallArray(std::vector<float>{1.0f, -1.0f}, w);
    SerializablePacket::WriteSmallArray({}, w);
    // The count takes a single byte: 02 comes before the two floats, and the final 00 is the whole
    // empty array.
    EXPECT_EQ(ToHex(w.Data()), "02 3F 80 00 00 BF 80 00 00 00");
    EndianBinaryReader r(w.Data());
    EXPECT_EQ(SerializablePacket::ReadSmallArray(r), (std::vector<float>{1.0f, -1.0f}));
    EXPECT_TRUE(SerializablePacket::ReadSmallArray(r).empty());

    // One byte counts up to 255, so 256 floats are refused.
    EXPECT_THROW(SerializablePacket::WriteSmallArray(std::vector<float>(256), w), SerializationError);
    // Three floats need 12 bytes and only 4 follow the count.
    const auto shortArray = Hex("03 3F 80 00 00");
    EndianBinaryReader s(shortArray);
    EXPECT_THROW(SerializablePacket::ReadSmallArray(s), SerializationError);
}

TEST(SerializationExtensionsTest, SerializerWorksInItsOwnDirectionOnly) {
    auto writer = Serializer::Write([](EndianBinaryWriter& w) { w.Write(std::int16_t{7}); });
    EXPECT_EQ(ToHex(writer.ToBytes()), "00 07");
    std::int16_t seen = 0;
    auto reader = Serializer::Read([&](EndianBinaryReader& r) { seen = r.ReadInt16(); });
    SerializablePacket::FromBytes(Hex("00 09"), reader);
    EXPECT_EQ(seen, 9);
    // Using a serializer against its direction raises std::logic_error, which marks a mistake in
    // the calling code and not malformed data.
    EXPECT_THROW(reader.ToBytes(), std::logic_error);
    EXPECT_THROW(SerializablePacket::FromBytes(Hex("00 09"), writer), std::logic_error);
}

}  // namespace
}  // namespace zarvo
