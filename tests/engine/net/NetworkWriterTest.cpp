// The multiplayer layer's value encodings: packed integers at every length boundary, both
// ways, and reads that refuse bytes which end early or overflow.
#include "engine/net/NetStreams.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(NetworkWriter, PackedIntegersAtTheirLengthBoundaries) {
    struct Case {
        std::uint64_t value;
        std::vector<std::uint8_t> bytes;
    };
    // Up to 240 the first byte is the value. F1 to F8 add one byte: 240 + 256 * (first - 0xF1) +
    // second, so F8 FF is 240 + 1792 + 255 = 2287. F9 adds two bytes to 2288, so F9 FF FF is
    // 67823. From FA on the first byte tells the number of value bytes, low byte first: F0 08 01
    // is 0x0108F0 = 67824.
    const Case cases[] = {
        {0, {0x00}},
        {240, {0xF0}},
        {241, {0xF1, 0x01}},
        {2287, {0xF8, 0xFF}},
        {2288, {0xF9, 0x00, 0x00}},
        {67823, {0xF9, 0xFF, 0xFF}},
        {67824, {0xFA, 0xF0, 0x08, 0x01}},
        {16777215, {0xFA, 0xFF, 0xFF, 0xFF}},
        {16777216, {0xFB, 0x00, 0x00, 0x00, 0x01}},
        {0xFFFFFFFFu, {0xFB, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x100000000ull, {0xFC, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {~0ull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        NetworkWriter w;
        w.WritePackedUInt64(c.value);
        EXPECT_EQ(w.Bytes(), c.bytes) << c.value;
        NetworkReader r(c.bytes);
        EXPECT_EQ(r.ReadPackedUInt64(), c.value);
        EXPECT_EQ(r.Remaining(), 0u);
    }
    // Negative numbers get no short form: -1 is written as the largest unsigned value and takes
    // all five bytes.
    NetworkWriter w;
    w.WritePackedUInt32(static_cast<std::uint32_t>(-1));
    EXPECT_EQ(w.Bytes(), (std::vector<std::uint8_t>{0xFB, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(NetworkReader, RefusesBytesThatEndEarlyOrDoNotFit) {
    // Each one lacks at least its last byte: nothing at all, F1 without its second byte, F9 with
    // one of two, FB with three of four.
    const std::vector<std::vector<std::uint8_t>> cut = {{}, {0xF1}, {0xF9, 0x00}, {0xFB, 0, 0, 0}};
    for (const auto& bytes : cut) {
        NetworkReader r(bytes);
        EXPECT_THROW(r.ReadPackedUInt32(), NetEncodingError) << bytes.size();
    }
    // These bytes are complete and hold 0x100000000, one more than 32 bits can. The refusal here
    // is for the range and not for the length.
    const std::vector<std::uint8_t> wide{0xFC, 0, 0, 0, 0, 1};
    NetworkReader r(wide);
    EXPECT_THROW(r.ReadPackedUInt32(), NetEncodingError);
    // The text announces five bytes by its two-byte length and has two.
    const std::vector<std::uint8_t> text{0x05, 0x00, 'a', 'b'};
    NetworkReader t(text);
    EXPECT_THROW(t.ReadText(), NetEncodingError);
}

struct Sample {
    std::string text;
    std::optional<std::vector<std::int32_t>> numbers;
    // One method serves writing and reading; the stream type passed in decides which, so the two
    // orders of fields cannot drift apart.
    template <class S>
    void Serialize(S& s) {
        s.Text(text);
        s.Array(numbers);
    }
};

TEST(NetStreams, AMissingArrayIsWrittenEmptyAndReadBackPresent) {
    const auto bytes = NetWrite(Sample{"", std::nullopt});
    // Two zero bytes are the text's length and two are the array's count. A missing array has the
    // same bytes as an empty one, so reading cannot tell them apart and gives an empty one.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    const auto read = NetRead<Sample>(bytes);
    ASSERT_TRUE(read.numbers.has_value());
    EXPECT_TRUE(read.numbers->empty());
    // A count larger than the bytes left is refused before anything is allocated.
    EXPECT_THROW(NetRead<Sample>(std::vector<std::uint8_t>{0, 0, 0xFF, 0xFF, 1}), NetEncodingError);
    // The writer refuses a text of 32768 bytes, although its two-byte length could still count
    // that many.
    EXPECT_THROW(NetWrite(Sample{std::string(32768, 'x'), {}}), NetEncodingError);
}

}  // namespace
}  // namespace engine
