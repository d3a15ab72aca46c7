/*
 * Owns the process's item templates in a map keyed by the hash of their name. Register takes a
 * template over, and the two Find methods lend plain pointers to it. ClearAll destroys the
 * templates, so no borrowed pointer may be used after it.
 */
#include "world/records/Item.hpp"

#include <unordered_map>

#include "framework/logging/Logs.hpp"
#include "world/Extensions.hpp"

namespace zarvo {
namespace {

std::unordered_map<std::int32_t, std::unique_ptr<ScriptableItem>>& Dictionary() {
    static std::unordered_map<std::int32_t, std::unique_ptr<ScriptableItem>> dictionary;
    return dictionary;
}

}  // namespace

std::int32_t ScriptableItem::Hash() const { return Extensions::GetStableHashCode(std::string_view(name)); }

const ScriptableItem* ScriptableItem::Find(std::int32_t hash) {
    auto it = Dictionary().find(hash);
    return it == Dictionary().end() ? nullptr : it->second.get();
}

const ScriptableItem* ScriptableItem::FindByName(std::string_view name) {
    const ScriptableItem* found = Find(Extensions::GetStableHashCode(name));
    // Different names can share a hash, so the name is compared before the match counts.
    return found && found->name == name ? found : nullptr;
}

bool ScriptableItem::Register(std::unique_ptr<ScriptableItem> item, std::string* error) {
    const std::int32_t hash = item->Hash();
    auto [it, added] = Dictionary().try_emplace(hash, nullptr);
    // An occupied entry is left untouched and the refused template is destroyed on return.
    // Registering the same name twice is refused too.
    if (!added && it->second) {
        const std::string message = "Item templates '" + it->second->name + "' and '" + item->name +
                                    "' share the hash " + std::to_string(hash);
        Logs::Error(message);
        if (error) *error = message;
        return false;
    }
    it->second = std::move(item);
    return true;
}

void ScriptableItem::ClearAll() { Dictionary().clear(); }

}  // namespace zarvo
