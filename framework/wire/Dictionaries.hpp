#pragma once
// The dictionary types that travel in framework packets. Ordered maps, so that their
// wire form and their readable form are the same on every run.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace zarvo {

using StringDictionary = std::map<std::string, std::string, std::less<>>;
using IntDictionary = std::map<std::int32_t, std::int32_t>;
using StringIntDictionary = std::map<std::string, std::int32_t, std::less<>>;
using StringFloatDictionary = std::map<std::string, float, std::less<>>;

}  // namespace zarvo
