#pragma once
// The element of a hit, a skill template and a projectile; element arrays are indexed by it.
#include <cstdint>

namespace zarvo {

enum class SkillType : std::int32_t { Normal = 0, Fire = 1, Ice = 2, Lightning = 3, Poison = 4 };

}  // namespace zarvo
