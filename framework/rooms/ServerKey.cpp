/*
 * Picks the deployment's strongest permission key and asks the master for its level. RequestLevel
 * gets the key from FromDeployment and goes on to the callback whether or not the level is
 * granted, so the callback must not take a call as proof of permission.
 */
#include "framework/rooms/ServerKey.hpp"

#include <cstdlib>
#include <utility>

#include "engine/base/Paths.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/master/host/PermissionKeys.hpp"

namespace zarvo {

std::optional<std::string> ServerKey::FromDeployment() {
    auto& logger = LogManager::GetLogger("ServerKey");
    auto entries = PermissionKeys::Load(std::getenv(PermissionKeys::EnvironmentVariable),
                                        engine::Paths::PersistentDataPath(), logger);
    if (!entries || entries->empty()) return std::nullopt;
    const ServerBehaviour::PermissionEntry* best = &entries->front();
    for (const auto& entry : *entries)
        if (entry.PermissionLevel > best->PermissionLevel) best = &entry;
    return best->Key;
}

void ServerKey::RequestLevel(std::function<void()> then) {
    auto key = FromDeployment();
    if (!key) {
        LogManager::GetLogger("ServerKey").Warn("The deployment sets no permission key: registrations will be refused");
        // Continues at once, without a request, as there is no key to present.
        return then();
    }
    Kel::Security().RequestPermissionLevel(
        *key, [then = std::move(then)](std::optional<std::int32_t> level, const std::optional<std::string>& error) {
            if (!level) LogManager::GetLogger("ServerKey").Error("Permission level refused: " + error.value_or(""));
            then();
        });
}

}  // namespace zarvo
