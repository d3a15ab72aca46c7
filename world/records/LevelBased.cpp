#include "world/records/LevelBased.hpp"

#include <algorithm>
#include <cmath>

namespace zarvo {
namespace {

std::int32_t AtLeastOne(std::int32_t level) { return std::max<std::int32_t>(level, 1); }

}  // namespace

std::int32_t LevelBasedInt::Get(std::int32_t level) const {
    const std::int64_t above = static_cast<std::int64_t>(AtLeastOne(level)) - 1;
    return Truncate32(static_cast<std::int64_t>(baseValue) + static_cast<std::int64_t>(bonusPerLevel) * above);
}

float LevelBasedFloat::Get(std::int32_t level) const {
    return baseValue + static_cast<float>(AtLeastOne(level) - 1) * bonusPerLevel;
}

std::int64_t LevelBasedLong::ExperienceCurve(std::int32_t level) {
    // The small products are 32-bit integers in the curve's definition; computed in 64 bits
    // and truncated, they keep that value without overflowing for large levels.
    const std::int64_t l = AtLeastOne(level);
    const double below = Truncate32(l - 1);
    const double above = Truncate32(l + 1);
    const double steps = Truncate32((l - 1) * 20);
    const double squared = Truncate32(l * l);
    const double x = steps + above * (static_cast<double>(l) * (std::pow(below, 1.02) * 30)) / (squared / 50 / 30 + 6);
    return static_cast<std::int64_t>(std::nearbyint(x));  // the default rounding mode: ties to even
}

std::int64_t LevelBasedLong::Get(std::int32_t level) const { return baseValue + ExperienceCurve(level); }

}  // namespace zarvo
