// The text rules for user names and e-mail addresses, at the edges of each rule.
#include "framework/master/accounts/AccountText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo {
namespace {

TEST(AccountTextTest, NamesWithoutControlOrFormatCharactersAreClean) {
    struct Case {
        std::string text;
        bool clean;
    };
    const std::vector<Case> cases = {
        {"Kim", true},
        {"김철수", true},
        {"é_ü.x", true},
        {"a\u00A0b", true},       // a no-break space is a space, not a format character
        {"a\u200Db", false},      // zero-width joiner
        {"a\u00ADb", false},      // soft hyphen
        {"\u202Eabc", false},     // right-to-left override
        {"\u2066abc", false},     // left-to-right isolate
        {"abc\uFEFF", false},     // byte order mark
        {"a\U000E0041b", false},  // tag character
        {"a\U0001343Fb", false},  // the last hieroglyph format control
        {"a\U00013440b", true},   // the character after it
        {std::string("a\0b", 3), false},
        {"a\x1F"
         "b",
         false},
        {"a\x7F"
         "b",
         false},
        {"a\u0085b", false},       // next line (C1)
        {"a\xC3", false},          // cut short
        {"a\xED\xA0\x80", false},  // a surrogate
        {"a\uFFFDb", false},       // what the wire makes of invalid UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(AccountText::IsCleanText(c.text), c.clean) << c.text;
}

TEST(AccountTextTest, EmailAddressesAreBoundedAndHoldOneAtSign) {
    struct Case {
        std::string text;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"kim@example.com", true},
        {std::string(242, 'a') + "@example.com", true},  // 254 bytes
        {std::string(243, 'a') + "@example.com", false},
        {"kim.example.com", false},
        {"kim@x@example.com", false},
        {"kim@example.com\r\nRCPT TO:<x@y.z>", false},
        {"kim\t@example.com", false},
        {"김@example.com", true},
        {"k\xFFm@example.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AccountText::IsEmailText(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace zarvo
