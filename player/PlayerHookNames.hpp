#pragma once
// The prefixes of the hook groups that only the player raises (the creature groups are in
// world/creatures/HookNames.hpp).
#include <string_view>

namespace zarvo::hooks {

inline constexpr std::string_view kOnStartLocalPlayer = "OnStartLocalPlayer_";
inline constexpr std::string_view kOnLevelUp = "OnLevelUp_";
inline constexpr std::string_view kOnSelect = "OnSelect_";

}  // namespace zarvo::hooks
