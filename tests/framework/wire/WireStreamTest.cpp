// The field streams: what one Serialize gives when written, measured and read, and how
// the reading stream bounds the counts and lengths it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/packets/IntPairPacket.hpp"
#include "framework/packets/UsernameAndPeerIdPacket.hpp"
#include "framework/wire/MeasureStream.hpp"
#include "framework/wire/ReadStream.hpp"
#include "framework/wire/SerializationError.hpp"
#include "framework/wire/WriteStream.hpp"
#include "tests/framework/ByteFixtures.hpp"

namespace zarvo {
namespace {

using test::Hex;
using test::ToHex;

enum class Kind : std::int32_t { None = 0, Some = -2 };

// A name and a number, a record of at least 6 bytes on the wire.
using Score = UsernameAndPeerIdPacket;

Score MakeScore(const std::string& name, std::int32_t points) {
    Score score;
    score.Username = name;
    score.PeerId = points;
    return score;
}

// A record of every field form.
struct EveryForm {
    std::uint8_t Small = 0;
    bool Flag = false;
    Kind Type = Kind::None;
    float Ratio = 0;
    std::string Name;
    std::vector<std::uint8_t> Blob;
    std::vector<float> Floats;
    std::optional<StringDictionary> Props;
    IntDictionary Ints;
    Score Best;
    std::vector<Score> Scores;
    std::vector<std::string> Tags;
    OrderedDictionary<std::string, std::shared_ptr<IntPairPacket>> Pairs;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Byte(Small);
        s.Bool(Flag);
        s.Int32(Type);
        s.Float(Ratio);
        s.Text(Name);
        s.Bytes(Blob);
        s.SmallFloats(Floats);
        s.Dictionary(Props);
        s.Entries(Ints);
        s.Record(Best);
        s.List(Scores, {.max = 2});
        s.List(Tags, {.belowOneIsEmpty = true});
        s.KeyedRecords(Pairs, [] { return std::make_shared<IntPairPacket>(); });
    }
};

std::vector<std::uint8_t> Written(EveryForm& value) {
    EndianBinaryWriter writer;
    WriteStream stream(writer);
    value.Serialize(stream);
    return writer.TakeBytes();
}

std::size_t Measured(EveryForm& value) {
    MeasureStream stream;
    value.Serialize(stream);
    return stream.Size();
}

EveryForm Read(std::span<const std::uint8_t> bytes) {
    EndianBinaryReader reader(bytes);
    ReadStream stream(reader);
    EveryForm value;
    value.Serialize(stream);
    EXPECT_TRUE(reader.AtEnd());
    return value;
}

TEST(WireStreamTest, OneSerializeWritesMeasuresAndReadsEveryForm) {
    EveryForm sent;
    sent.Small = 0xAB;
    sent.Flag = true;
    sent.Type = Kind::Some;
    sent.Ratio = 1.0f;
    sent.Name = "용";
    sent.Blob = {1, 2};
    sent.Floats = {-1.0f};
    sent.Props = StringDictionary{{"b", "1"}, {"a", ""}};
    sent.Ints = {{5, 6}};
    sent.Best = MakeScore("kim", 9);
    sent.Scores = {MakeScore("lee", 1)};
    sent.Tags = {"x"};
    auto pair = std::make_shared<IntPairPacket>();
    pair->A = 3;
    sent.Pairs = {{"p", pair}};

    const auto bytes = Written(sent);
    EXPECT_EQ(ToHex(bytes),
              "AB 01 FF FF FF FE 3F 80 00 00 00 03 EC 9A A9 "                 // byte, bool, enum, float, text
              "00 00 00 02 01 02 01 BF 80 00 00 "                             // bytes, small floats
              "00 00 00 0F 00 00 00 02 00 01 62 00 01 31 00 01 61 00 00 "     // dictionary in insertion order
              "00 00 00 01 00 00 00 05 00 00 00 06 "                          // bare int dictionary
              "00 03 6B 69 6D 00 00 00 09 "                                   // record in place
              "00 00 00 01 00 03 6C 65 65 00 00 00 01 00 00 00 01 00 01 78 "  // lists
              "00 00 00 01 00 01 70 00 00 00 03 00 00 00 00");                // keyed records
    EXPECT_EQ(Measured(sent), bytes.size());

    EveryForm back = Read(bytes);
    EXPECT_EQ(Written(back), bytes);
    EXPECT_EQ(back.Pairs.at("p")->A, 3);
    EXPECT_EQ(back.Props->begin()->first, "b");
}

TEST(WireStreamTest, WritingAndMeasuringRefuseTheSameValues) {
    EveryForm tooMany;
    tooMany.Scores.resize(3);  // the field allows 2
    EveryForm longText;
    longText.Name.assign(32768, 'a');
    EveryForm manyFloats;
    manyFloats.Floats.resize(256);
    EveryForm noRecord;
    noRecord.Pairs = {{"ghost", nullptr}};
    for (EveryForm* value : {&tooMany, &longText, &manyFloats, &noRecord}) {
        EXPECT_THROW(Written(*value), SerializationError);
        EXPECT_THROW(Measured(*value), SerializationError);
    }
}

TEST(WireStreamTest, CountsAreBoundedByTheFieldLimitAndTheBytesLeft) {
    // Scores are at least 6 bytes each and at most 2.
    auto readScores = [](const char* hex) {
        const auto data = Hex(hex);
        EndianBinaryReader reader(data);
        std::vector<Score> scores;
        ReadStream(reader).List(scores, {.max = 2});
        return scores;
    };
    EXPECT_EQ(readScores("00 00 00 01 00 00 00 00 00 07"), (std::vector<Score>{MakeScore("", 7)}));
    const char* refused[] = {
        "00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",  // above the limit of 2
        "00 00 00 02 00 00 00 00 00 00 00 00 00 00 00",                       // two need 12 bytes, 11 left
        "FF FF FF FF",                                                        // negative
        "7F FF FF FF 00 00",                                                  // far beyond the data
    };
    EXPECT_EQ(readScores("00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00").size(), 2u);
    for (const char* hex : refused) EXPECT_THROW(readScores(hex), SerializationError) << hex;

    // Where the field says so, a count below 1 is the absent list.
    const auto negative = Hex("FF FF FF FF");
    EndianBinaryReader reader(negative);
    std::vector<std::string> tags{"old"};
    ReadStream(reader).List(tags, {.belowOneIsEmpty = true});
    EXPECT_TRUE(tags.empty());

    // Raw bytes: length below 1 is empty, a length beyond the data or the field's limit is refused.
    for (const char* hex : {"00 00 00 03 01 02", "00 00 00 03 01 02 03"}) {
        const auto data = Hex(hex);
        EndianBinaryReader r(data);
        std::vector<std::uint8_t> blob;
        EXPECT_THROW(ReadStream(r).Bytes(blob, 2), SerializationError) << hex;
    }
}

TEST(WireStreamTest, KeyedRecordReadTwiceKeepsItsFirstPlaceAndTheLaterRecord) {
    // count 3: "a" -> (1, 1), "b" -> (2, 2), "a" -> (3, 3)
    const auto data =
        Hex("00 00 00 03 00 01 61 00 00 00 01 00 00 00 01 00 01 62 00 00 00 02 00 00 00 02 "
            "00 01 61 00 00 00 03 00 00 00 03");
    EndianBinaryReader reader(data);
    OrderedDictionary<std::string, std::shared_ptr<IntPairPacket>> pairs;
    ReadStream(reader).KeyedRecords(pairs, [] { return std::make_shared<IntPairPacket>(); });
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs.begin()->first, "a");
    EXPECT_EQ(pairs.at("a")->A, 3);
    EXPECT_EQ(pairs.at("b")->B, 2);
}

}  // namespace
}  // namespace zarvo
