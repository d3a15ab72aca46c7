#pragma once
// Tooltip texts: placeholder words in braces ("{NAME}") replaced by values.
#include <string>
#include <string_view>

namespace zarvo {

// Replaces every occurrence of `key` in `text` by `value`.
inline void ReplaceAll(std::string& text, std::string_view key, std::string_view value) {
    if (key.empty()) return;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

}  // namespace zarvo
