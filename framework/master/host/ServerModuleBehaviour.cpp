/*
 * Holds one process-wide table of live modules by concrete type, which DestroyIfExists claims and
 * OnDestroy gives up, without a lock.
 */
#include "framework/master/host/ServerModuleBehaviour.hpp"

#include <typeindex>
#include <unordered_map>

#include "engine/core/GameObject.hpp"

namespace zarvo {
namespace {

// The one live module of each concrete module type that asked for it.
std::unordered_map<std::type_index, ServerModuleBehaviour*>& LiveModules() {
    static std::unordered_map<std::type_index, ServerModuleBehaviour*> live;
    return live;
}

}  // namespace

bool ServerModuleBehaviour::DestroyIfExists() {
    auto& live = LiveModules();
    const std::type_index type = typeid(*this);
    if (auto it = live.find(type); it != live.end() && it->second != this) {
        if (!it->second->IsDestroyed()) {
            engine::Destroy(Owner());
            return true;
        }
        live.erase(it);
    }
    live[type] = this;
    return false;
}

void ServerModuleBehaviour::OnDestroy() {
    auto& live = LiveModules();
    // A refused duplicate shares the type but not the pointer, so its destruction leaves the
    // survivor's entry in place.
    if (auto it = live.find(typeid(*this)); it != live.end() && it->second == this) live.erase(it);
    // From here on the handlers made by Bind throw, even while RemoveModule runs.
    alive_.reset();
    if (server_ != nullptr) server_->RemoveModule(*this);
    server_ = nullptr;
}

}  // namespace zarvo
