#pragma once
// The dictionary types that travel in framework packets. They keep insertion order, so a
// dictionary goes out on the wire, and reads back, in the order its entries were added.
#include <cstdint>
#include <string>

#include "framework/wire/OrderedDictionary.hpp"

namespace zarvo {

using StringDictionary = OrderedDictionary<std::string, std::string>;
using IntDictionary = OrderedDictionary<std::int32_t, std::int32_t>;
using StringIntDictionary = OrderedDictionary<std::string, std::int32_t>;
using StringFloatDictionary = OrderedDictionary<std::string, float>;

}  // namespace zarvo
