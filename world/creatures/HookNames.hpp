#pragma once
// The prefixes of the creature hook groups (methods registered with the method registry
// whose names start with them are called in declaration order).
#include <string_view>

namespace zarvo::hooks {

inline constexpr std::string_view kAwake = "Awake_";
inline constexpr std::string_view kStart = "Start_";
inline constexpr std::string_view kUpdate = "Update_";
inline constexpr std::string_view kLateUpdate = "LateUpdate_";
inline constexpr std::string_view kOnStartServer = "OnStartServer_";
inline constexpr std::string_view kOnDestroy = "OnDestroy_";
inline constexpr std::string_view kUpdateClient = "UpdateClient_";
inline constexpr std::string_view kOnDeath = "OnDeath_";
inline constexpr std::string_view kOnAggro = "OnAggro_";
inline constexpr std::string_view kDealDamageAt = "DealDamageAt_";
inline constexpr std::string_view kOnDamageReceived = "OnDamageReceived_";

}  // namespace zarvo::hooks
