/*
 * Checks how frames are parsed into received messages and how the factory behind the helper can be
 * swapped. A frame is a flag byte, a two-byte op code, a four-byte length and the data, followed
 * by the ids its flags announce. The parser checks these sizes against the buffer; a frame that
 * does not fit is logged and gives a null message instead of an exception. The factory is shared
 * state, so a test that replaces it has to restore it.
 */
#include "framework/messages/MessageFactory.hpp"

#include <gtest/gtest.h>

#include <string>

#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "tests/framework/ByteFixtures.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using test::Hex;

TEST(MessageFactoryTest, TheTwoIdsSwapNamesOnTheWayIn) {
    // Flag 01, op code 03 EA = 1002, length 2, "ab", then the sender's request id 1.
    const auto request = MessageHelper::FromBytes(Hex("01 03 EA 00 00 00 02 61 62 00 00 00 01"), 0, nullptr);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->OpCode(), 1002);
    EXPECT_EQ(request->AsString(), "ab");
    EXPECT_EQ(request->AckResponseId(), 1);  // the sender's request id: answer under it
    EXPECT_FALSE(request->AckRequestId());
    EXPECT_TRUE(request->IsExpectingResponse());
    // A frame without a response id carries no status byte, so the status stays at Default.
    EXPECT_EQ(request->Status(), ResponseStatus::Default);
    // The frame's flag byte is 01, yet Flags() reads 0: the id bit is not passed on to the reader.
    EXPECT_EQ(request->Flags(), 0);
    EXPECT_EQ(request->SequenceChannel(), 0);

    // Op code FF FF is signed and reads as -1. After the empty body come response id 7 and status
    // byte 06.
    const auto answer = MessageHelper::FromBytes(Hex("02 FF FF 00 00 00 00 00 00 00 07 06"), 0, nullptr);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->OpCode(), -1);
    EXPECT_EQ(answer->AckRequestId(), 7);  // the sender's response id: completes our request 7
    EXPECT_FALSE(answer->AckResponseId());
    EXPECT_FALSE(answer->IsExpectingResponse());
    EXPECT_EQ(answer->Status(), ResponseStatus::Failed);
    EXPECT_FALSE(answer->HasData());

    // With flags 3 the request id 3 comes first, then the response id 4 with its status; neither
    // displaces the other.
    const auto both = MessageHelper::FromBytes(Hex("03 00 01 00 00 00 00 00 00 00 03 00 00 00 04 01"), 0, nullptr);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->AckResponseId(), 3);
    EXPECT_EQ(both->AckRequestId(), 4);
    EXPECT_EQ(both->Status(), ResponseStatus::Success);
}

TEST(MessageFactoryTest, FrameInsideALargerBufferParsesTheSame) {
    // The frame starts at index 3, after the three EE bytes. Its length and flags fix where it
    // ends, so the EE behind it is not read as data.
    auto buffer = Hex("EE EE EE 01 03 EA 00 00 00 02 61 62 00 00 00 01 EE");
    const auto m = MessageHelper::FromBytes(buffer, 3, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->OpCode(), 1002);
    EXPECT_EQ(m->AsBytes(), Hex("61 62"));
    EXPECT_EQ(m->AckResponseId(), 1);
}

TEST(MessageFactoryTest, MalformedFramesAreLoggedAndDropped) {
    struct Case {
        const char* name;
        const char* hex;
        std::size_t start;
        const char* reason;
    };
    // The cases stop at successive checks: header size, start, sign of the length, length against
    // the bytes left, then the ids. 7F FF FF FF is the largest 32-bit length, where adding the
    // header size in 32 bits would overflow. In the last case the four trailing bytes are used up
    // by the request id, leaving none for the response id.
    const Case cases[] = {
        {"empty", "", 0, "frame of 0 bytes is shorter than its 7-byte header"},
        {"short header", "00 00 01 00 00 00", 0, "frame of 6 bytes is shorter than its 7-byte header"},
        {"start beyond the buffer", "00 00 01 00 00 00 00", 8, "frame start 8 lies beyond the 7-byte buffer"},
        {"negative length", "00 00 01 FF FF FF FF", 0, "negative data length -1"},
        {"length too big", "00 00 01 7F FF FF FF 61", 0,
         "data length 2147483647 exceeds the 1 bytes that follow the header"},
        {"request id missing", "01 00 01 00 00 00 01 61 00 00 00", 0, "frame announces a request id it does not carry"},
        {"status missing", "02 00 01 00 00 00 00 00 00 00 01", 0,
         "frame announces a response id and status it does not carry"},
        {"response id missing after request id", "03 00 01 00 00 00 00 00 00 00 01", 0,
         "frame announces a response id and status it does not carry"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that the comparison sees one error and not those of
        // earlier cases.
        test::LogCapture logs;
        EXPECT_EQ(MessageHelper::FromBytes(Hex(c.hex), c.start, nullptr), nullptr) << c.name;
        EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
                  std::vector<std::string>{std::string("WS Failed parsing an incoming message ") + c.reason})
            << c.name;
    }
}

TEST(MessageFactoryTest, ReplacedFactoryIsUsedUntilRestored) {
    // Counts the messages made through Create and leaves the work to a real factory. Parsing is
    // forwarded uncounted.
    struct Counting final : IMessageFactory {
        // Mutable because Create is const in the interface.
        mutable int made = 0;
        MessageFactory inner;
        std::unique_ptr<IMessage> Create(std::int16_t op) const override {
            ++made;
            return inner.Create(op);
        }
        std::unique_ptr<IMessage> Create(std::int16_t op, std::vector<std::uint8_t> d) const override {
            ++made;
            return inner.Create(op, std::move(d));
        }
        std::shared_ptr<IIncommingMessage> FromBytes(std::span<const std::uint8_t> b, std::size_t s,
                                                     std::shared_ptr<IPeer> p) const override {
            return inner.FromBytes(b, s, std::move(p));
        }
    };
    auto counting = std::make_shared<Counting>();
    MessageHelper::SetFactory(counting);
    MessageHelper::Create(1, "x");
    // Null brings the default factory back. Without this, later tests in the process would still
    // use the counting one.
    MessageHelper::SetFactory(nullptr);
    MessageHelper::Create(1);
    // Only the first Create went through the replacement; the one after the restore did not.
    EXPECT_EQ(counting->made, 1);
}

}  // namespace
}  // namespace zarvo
