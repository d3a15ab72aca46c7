#pragma once
// The number formats of the panels' texts:
//   Fixed(v, n)    n decimals, halves rounded away from zero (12.125 -> "12.13" with 2)
//   Percent(v)     Fixed(v, 1) + " %"
//   General(f)     a 32-bit float in the shortest general form of at most 7 significant
//                  digits ("1.8", "0.125", "1e+07")
//   Grouped(n)     digits grouped by three with commas, and "" for 0 ("1,234", "-5,000")
#include <cstdint>
#include <string>

namespace zarvo {

class UIText {
public:
    static std::string Fixed(double value, int decimals);
    static std::string Percent(double value) { return Fixed(value, 1) + " %"; }
    static std::string General(float value);
    static std::string Grouped(std::int64_t value);

    UIText() = delete;
};

}  // namespace zarvo
