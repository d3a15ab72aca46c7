/*
 * Checks how EndianBinaryReader decodes hex-written bytes and how it fails on bad input. Hex turns
 * text into the data, a reader consumes it, and ErrorOf turns a thrown SerializationError into its
 * message for comparison. A reader keeps a position between calls, so the order of reads within a
 * test matters. Several tests check that a refused read leaves that position where it was.
 */
#include "framework/wire/EndianBinaryReader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "framework/wire/SerializationError.hpp"
#include "tests/framework/ByteFixtures.hpp"

namespace zarvo {
namespace {

using test::Hex;

// Runs the read and gives the message of its SerializationError, or "no error" if it returns. An
// exception of another type isn't caught here and fails the test.
std::string ErrorOf(auto&& read) {
    try {
        read();
    } catch (const SerializationError& e) {
        return e.what();
    }
    return "no error";
}

TEST(EndianBinaryReaderTest, ShortDataFailsWithTheMissingByteCountAndKeepsThePosition) {
    const auto data = Hex("00 00 01");
    EndianBinaryReader r(data);
    // Three bytes are present: an Int32 lacks 4 - 3 = 1. The Int64 below lacks 8 - 3 = 5, which
    // holds only if this failure consumed nothing.
    EXPECT_EQ(ErrorOf([&] { r.ReadInt32(); }), "End of stream reached with 1 byte left to read.");
    EXPECT_EQ(r.Position(), 0u);
    EXPECT_EQ(ErrorOf([&] { r.ReadInt64(); }), "End of stream reached with 5 bytes left to read.");
    EXPECT_EQ(r.ReadInt16(), 0);  // still usable
}

TEST(EndianBinaryReaderTest, TextLengthsAreCheckedAgainstWhatRemains) {
    struct Case {
        const char* hex;
        const char* error;
    };
    // The length is a signed 16-bit number, so 80 00 is -32768. For 00 05 61 62, five bytes are
    // announced and two follow, so three are missing.
    const Case cases[] = {
        {"80 00", "Negative string length -32768"},
        {"FF FF 61", "Negative string length -1"},
        {"00 05 61 62", "End of stream reached with 3 bytes left to read."},
        {"00", "End of stream reached with 1 byte left to read."},
    };
    for (const auto& c : cases) {
        const auto data = Hex(c.hex);
        EndianBinaryReader r(data);
        EXPECT_EQ(ErrorOf([&] { r.ReadString(); }), c.error) << c.hex;
        EXPECT_EQ(r.Position(), 0u) << c.hex;
    }
}

TEST(EndianBinaryReaderTest, MalformedUtf8IsReplacedSoEveryTextIsValid) {
    // "a", a lone continuation byte, a truncated 3-byte sequence, an overlong "/", "b".
    const auto data = Hex("00 07 61 80 EC 83 C0 AF 62");
    EndianBinaryReader r(data);
    // Four replacement characters are expected: one for 80, one for the cut-off pair EC 83, and
    // one each for C0 and AF.
    EXPECT_EQ(r.ReadString(),
              "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

TEST(EndianBinaryReaderTest, ReadBytesReturnsWhatIsLeftAndRefusesNegativeCounts) {
    const auto data = Hex("01 02 03");
    EndianBinaryReader r(data);
    EXPECT_EQ(r.ReadBytes(2), Hex("01 02"));
    // ReadBytes cuts a too large count down to what is left, while ReadSpan below throws for it.
    EXPECT_EQ(r.ReadBytes(100), Hex("03"));
    EXPECT_TRUE(r.ReadBytes(5).empty());
    EXPECT_THROW(r.ReadBytes(-1), SerializationError);

    EndianBinaryReader exact(data);
    EXPECT_THROW(exact.ReadSpan(4), SerializationError);
    EXPECT_EQ(exact.ReadSpan(3).size(), 3u);
}

TEST(EndianBinaryReaderTest, CountsMustFitInTheRemainingBytes) {
    // Three elements of at least 2 bytes need 6 bytes; 5 remain.
    const auto data = Hex("00 00 00 03 00 00 00 00 00");
    EndianBinaryReader r(data);
    EXPECT_EQ(ErrorOf([&] { r.ReadCount(2); }), "Count 3 exceeds the 5 bytes that remain");
    EXPECT_EQ(r.Position(), 0u);
    // With a minimum of 1 byte per element, the same count of 3 fits in the 5 bytes that remain.
    EXPECT_EQ(r.ReadCount(1), 3);

    const auto negative = Hex("FF FF FF FF");
    EndianBinaryReader n(negative);
    EXPECT_EQ(ErrorOf([&] { n.ReadCount(1); }), "Negative count -1");

    const auto huge = Hex("7F FF FF FF");
    EndianBinaryReader h(huge);
    EXPECT_THROW(h.ReadCount(1), SerializationError);
}

}  // namespace
}  // namespace zarvo
