#pragma once
// Values per level, stored inline where they are used. Every read clamps the level to at
// least 1 (level 0 would make the experience curve undefined). Integer tables are computed
// in 64 bits and truncated to 32 bits on purpose, so that no sum relies on signed overflow.
#include <cstdint>

namespace zarvo {

struct LevelBasedInt {
    std::int32_t baseValue = 0;
    std::int32_t bonusPerLevel = 0;

    std::int32_t Get(std::int32_t level) const;
};

struct LevelBasedFloat {
    float baseValue = 0;
    float bonusPerLevel = 0;

    float Get(std::int32_t level) const;
};

// `baseValue` plus the fixed experience curve of the level; `bonusPerLevel` takes no part.
struct LevelBasedLong {
    std::int64_t baseValue = 0;
    std::int64_t bonusPerLevel = 0;

    std::int64_t Get(std::int32_t level) const;
    static std::int64_t ExperienceCurve(std::int32_t level);
};

// The low 32 bits of a 64-bit sum, as the game's 32-bit arithmetic wraps.
inline std::int32_t Truncate32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

}  // namespace zarvo
