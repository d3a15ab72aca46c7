#pragma once
// Versions as dot-separated integers ("1.2", "1.10", "1.2.3"), compared part by part with
// a missing part counting 0, so 1.10 is above 1.9 and 1.2 equals 1.2.0. Parsing reads
// ASCII digits only (no locale, no sign, no blanks inside); each part fits 32 bits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

class VersionNumber {
public:
    // The parts of a version, or none when the text is not one (surrounding white space
    // is trimmed first).
    static std::optional<VersionNumber> Parse(std::string_view text);
    // The server's version from a version file: the text between the first and the
    // second "=" (or the end), trimmed. None without "=" or when that is no version.
    static std::optional<VersionNumber> FromVersionFile(std::string_view body);

    // Negative, 0 or positive as this version is below, equal to or above `other`.
    int Compare(const VersionNumber& other) const;
    bool operator>(const VersionNumber& other) const { return Compare(other) > 0; }
    bool operator==(const VersionNumber& other) const { return Compare(other) == 0; }

    const std::vector<std::uint32_t>& Parts() const { return parts_; }

private:
    std::vector<std::uint32_t> parts_;
};

}  // namespace zarvo
