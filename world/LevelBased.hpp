#pragma once
// Values per level, stored inline where they are used (creature tables, skill templates).
// Every read takes a level of at least 1: a lower level reads as level 1.
//   LevelBasedInt    baseValue + bonusPerLevel * (L - 1), computed in 64 bits and cut to 32
//   LevelBasedFloat  baseValue + (L - 1) * bonusPerLevel, single precision
//   LevelBasedLong   baseValue + ExperienceCurve(L); bonusPerLevel takes no part
#include <cmath>
#include <cstdint>

namespace zarvo {

struct LevelBasedInt {
    std::int32_t baseValue = 0;
    std::int32_t bonusPerLevel = 0;

    std::int32_t Get(std::int32_t level) const {
        const std::int64_t steps = static_cast<std::int64_t>(level < 1 ? 1 : level) - 1;
        const std::int64_t value =
            static_cast<std::int64_t>(baseValue) + static_cast<std::int64_t>(bonusPerLevel) * steps;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    }
    bool operator==(const LevelBasedInt&) const = default;
};

struct LevelBasedFloat {
    float baseValue = 0;
    float bonusPerLevel = 0;

    float Get(std::int32_t level) const {
        const float steps = static_cast<float>((level < 1 ? 1 : level) - 1);
        return baseValue + steps * bonusPerLevel;
    }
    bool operator==(const LevelBasedFloat&) const = default;
};

struct LevelBasedLong {
    std::int64_t baseValue = 0;
    std::int64_t bonusPerLevel = 0;

    // 20(L-1) + (L+1)(L((L-1)^1.02 * 30)) / ((L*L)/50/30 + 6) in double precision, the
    // integer sub-terms in 32 bits, rounded half to even: L1 0, L2 50, L3 162, L10 5296.
    static std::int64_t ExperienceCurve(std::int32_t level) {
        const std::int32_t l = level < 1 ? 1 : level;
        const double lm1 = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(l) - 1u));
        const double lp1 = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(l) + 1u));
        const double lm1x20 = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(l - 1) * 20u));
        const double ll = static_cast<double>(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(l) * static_cast<std::uint32_t>(l)));
        const double x = lm1x20 + lp1 * (l * (std::pow(lm1, 1.02) * 30)) / (ll / 50 / 30 + 6);
        return static_cast<std::int64_t>(std::nearbyint(x));
    }
    std::int64_t Get(std::int32_t level) const {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(baseValue) +
                                         static_cast<std::uint64_t>(ExperienceCurve(level)));
    }
    bool operator==(const LevelBasedLong&) const = default;
};

}  // namespace zarvo
