#pragma once
// Text from outside (a player's input, a peer's field) made safe to write into a log line:
// it can neither end the line nor forge another one, and a flood cannot grow the log.
//
//   Escape(text, maxChars)  keeps printable UTF-8 as it is; line breaks and tabs become
//                           \n, \r and \t, other control characters (C0, DEL, C1, the
//                           Unicode line and paragraph separators) \u{XXXX}, and bytes that
//                           are no valid UTF-8 \xNN. At most `maxChars` characters of the
//                           input are kept; a longer text ends in "...(+N)", N the number
//                           of characters left out.
#include <cstddef>
#include <string>
#include <string_view>

namespace zarvo {

struct LogText {
    static std::string Escape(std::string_view text, std::size_t maxChars);

    LogText() = delete;
};

}  // namespace zarvo
