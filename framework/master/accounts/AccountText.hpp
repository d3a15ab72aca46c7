#pragma once
// What the accounts module accepts as user-name and e-mail text from outside. A
// user name must be valid UTF-8 without control or format characters (Unicode
// categories Cc and Cf: NUL, tab, line breaks, zero-width and
// direction-override characters), so that no two names look alike in the log or
// on screen and no stored name differs from the bytes that log in with it. An
// e-mail address is at most 254 bytes of valid UTF-8 with exactly one "@" and
// no control characters, the most a mail server takes, and nothing that could
// end a line of the mail dialogue. Texts from the wire reach the module with
// malformed UTF-8 replaced by U+FFFD, so that character counts as invalid UTF-8
// here.
#include <cstddef>
#include <string_view>

namespace zarvo {

struct AccountText {
    static constexpr std::size_t kMaxEmailBytes = 254;

    // A character of category Cc or Cf.
    static bool IsControlOrFormat(char32_t c);
    // Valid UTF-8 holding no control or format character and no U+FFFD.
    static bool IsCleanText(std::string_view text);
    // At most kMaxEmailBytes of valid UTF-8 without U+FFFD, one "@", no control
    // character.
    static bool IsEmailText(std::string_view email);

    // The length of a text in UTF-16 text units, as the name and password rules
    // count.
    static std::size_t TextUnits(std::string_view text);

    AccountText() = delete;
};

}  // namespace zarvo
