/*
 * Pins down how CSVReader::Parse turns text into rows, each a map from header to cell. The first
 * line gives the headers, and later lines become rows unless they are blank or their first cell is
 * empty. A comma splits only where an even number of quotes follows it in the line, so quoted
 * commas survive. The tests pass literal text to Parse and share no state, so they can run in any
 * order.
 */
#include "world/tables/CSVReader.hpp"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(CSVReader, HeaderOnlyOrEmptyTextGivesNoRows) {
    EXPECT_TRUE(CSVReader::Parse("").empty());
    EXPECT_TRUE(CSVReader::Parse("id,korean").empty());
    EXPECT_TRUE(CSVReader::Parse("id,korean\r\n").empty());
    EXPECT_TRUE(CSVReader::Parse("id,korean\n\n\n").empty());
}

TEST(CSVReader, EveryLineEndSplitsTheSameWay) {
    const auto table = CSVReader::Parse("id,korean\r\nA,가\n\rB,나\nC,다\rD,라\r\n");
    ASSERT_EQ(table.size(), 4u);
    const char* ids[] = {"A", "B", "C", "D"};
    const char* words[] = {"가", "나", "다", "라"};
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].at("id"), ids[i]);
        EXPECT_EQ(table[i].at("korean"), words[i]);
    }
}

TEST(CSVReader, SkipsBlankLinesAndLinesWithAnEmptyFirstCell) {
    const auto table = CSVReader::Parse("id,korean\nA,가\n\r\n\n,없음\n  ,공백\nB,나");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].at("id"), "A");
    EXPECT_EQ(table[1].at("id"), "  ");  // blanks are not an empty cell
    EXPECT_EQ(table[2].at("id"), "B");
}

TEST(CSVReader, QuotedCommaStaysInItsCellWithTheQuotes) {
    // In the OPT_1 line the commas have 2, 1 and 0 quotes after them, so the first and last split
    // and the middle one stays. In the OPT_2 line the counts are 6, 1 and 0, with the same result.
    const auto table =
        CSVReader::Parse("id,introduce,value\nOPT_1,\"공격력 +5, 방어력 +3\",5\nOPT_2,\"\"\"a\"\",b\",7");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].size(), 3u);
    EXPECT_EQ(table[0].at("introduce"), "\"공격력 +5, 방어력 +3\"");
    EXPECT_EQ(table[0].at("value"), "5");
    EXPECT_EQ(table[1].at("introduce"), "\"\"\"a\"\",b\"");
    EXPECT_EQ(table[1].at("value"), "7");
}

TEST(CSVReader, UnbalancedQuotesSplitOnlyWhereAnEvenNumberFollows) {
    // One quote in the line: the comma before it has an odd number after it.
    const auto table = CSVReader::Parse("a,b,c\n1,\"x,y\n");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].at("a"), "1,\"x");
    EXPECT_EQ(table[0].at("b"), "y");
    EXPECT_FALSE(table[0].contains("c"));
}

TEST(CSVReader, PairsHeadersAndCellsByPosition) {
    // "D,," is kept because its first cell is D, although the second id column then overwrites
    // that value with an empty one.
    const auto table = CSVReader::Parse("id,name,id\nA,first,second\nB\nC,x,y,extra,more\nD,,");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].at("id"), "second");  // the later duplicate header wins
    EXPECT_EQ(table[0].at("name"), "first");
    EXPECT_EQ(table[1].size(), 1u);  // missing columns are absent
    EXPECT_EQ(table[1].at("id"), "B");
    EXPECT_EQ(table[2].size(), 2u);  // extra cells are dropped
    EXPECT_EQ(table[3].at("name"), "");
    EXPECT_EQ(table[3].at("id"), "");
}

TEST(CSVReader, IgnoresAByteOrderMark) {
    // Left in place, the mark would become part of the first header and at("id") would find no
    // such key.
    const auto table = CSVReader::Parse("\xEF\xBB\xBFid,korean\nRARE_ITEM,레어");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].at("id"), "RARE_ITEM");
}

}  // namespace
}  // namespace zarvo
