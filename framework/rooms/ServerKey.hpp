#pragma once
// The permission key that a map server or spawner presents to the master after connecting
// (RequestPermissionLevel). It comes from the deployment only, as the master's keys do
// (ZARVO_PERMISSION_KEYS, else the data folder's permission-keys file): the entry with the
// highest level. None when the deployment sets no key; the master then refuses room and
// spawner registrations.
#include <functional>
#include <optional>
#include <string>

namespace zarvo {

struct ServerKey {
    static std::optional<std::string> FromDeployment();
    // Requests the level with the deployment's key, then calls `then` (also when there is
    // no key or the request failed: the registration that follows is refused then).
    static void RequestLevel(std::function<void()> then);
};

}  // namespace zarvo
