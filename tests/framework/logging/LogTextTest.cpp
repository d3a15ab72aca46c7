// Outside text in a log line: it can neither break the line nor grow without bound.
#include <gtest/gtest.h>

#include <string>

#include "framework/logging/LogText.hpp"

namespace zarvo::test {
namespace {

// The cap counts characters of the input, not bytes and not the escaped output: three newlines
// with a cap of 2 give two escapes and "(+1)", and a Hangul syllable of three bytes counts once.
TEST(LogTextTest, EscapesWhatCouldBreakOrForgeALineAndCapsTheLength) {
    struct Case {
        std::string in;
        std::size_t max;
        std::string out;
    };
    const Case cases[] = {
        {"WELCOME-2027", 64, "WELCOME-2027"},
        {"쿠폰 코드", 64, "쿠폰 코드"},
        {"a\nb\r\tc", 64, "a\\nb\\r\\tc"},
        {"x\n[Info] forged", 64, "x\\n[Info] forged"},
        {std::string("nul\0bell\a", 9), 64, "nul\\u{0000}bell\\u{0007}"},
        {"del\x7f", 64, "del\\u{007F}"},
        {"c1\xc2\x85", 64, "c1\\u{0085}"},
        {"ls\xe2\x80\xa8ps\xe2\x80\xa9", 64, "ls\\u{2028}ps\\u{2029}"},
        {"bad\xff\xc3", 64, "bad\\xFF\\xC3"},
        {"overlong\xc0\xaf", 64, "overlong\\xC0\\xAF"},
        {"surrogate\xed\xa0\x80", 64, "surrogate\\xED\\xA0\\x80"},
        {"abcdef", 4, "abcd...(+2)"},
        {"가나다라", 2, "가나...(+2)"},
        {"\n\n\n", 2, "\\n\\n...(+1)"},
        {"", 4, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LogText::Escape(c.in, c.max), c.out) << c.out;
}

}  // namespace
}  // namespace zarvo::test
