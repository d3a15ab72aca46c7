/*
 * Keeps the skill templates of the process and finds them by name hash. The map owns what Register
 * accepts, whatever the concrete kind, and callers borrow pointers that stay valid until ClearAll.
 */
#include "world/records/ScriptableSkill.hpp"

#include <unordered_map>

#include "framework/logging/Logs.hpp"
#include "world/Extensions.hpp"

namespace zarvo {
namespace {

std::unordered_map<std::int32_t, std::unique_ptr<ScriptableSkill>>& Dictionary() {
    // Created on the first call, so templates can be registered before main without depending on
    // initialisation order.
    static std::unordered_map<std::int32_t, std::unique_ptr<ScriptableSkill>> dictionary;
    return dictionary;
}

}  // namespace

std::int32_t ScriptableSkill::Hash() const { return Extensions::GetStableHashCode(std::string_view(name)); }

const ScriptableSkill* ScriptableSkill::Find(std::int32_t hash) {
    auto it = Dictionary().find(hash);
    return it == Dictionary().end() ? nullptr : it->second.get();
}

const ScriptableSkill* ScriptableSkill::FindByName(std::string_view name) {
    const ScriptableSkill* found = Find(Extensions::GetStableHashCode(name));
    // Guards against an unknown name whose hash happens to equal that of a registered skill.
    return found && found->name == name ? found : nullptr;
}

bool ScriptableSkill::Register(std::unique_ptr<ScriptableSkill> skill, std::string* error) {
    // The hash comes from the name, so the name must be set before registering and stay unchanged
    // afterwards.
    const std::int32_t hash = skill->Hash();
    auto [it, added] = Dictionary().try_emplace(hash, nullptr);
    if (!added && it->second) {
        const std::string message = "Skill templates '" + it->second->name + "' and '" + skill->name +
                                    "' share the hash " + std::to_string(hash);
        Logs::Error(message);
        if (error) *error = message;
        return false;
    }
    it->second = std::move(skill);
    return true;
}

void ScriptableSkill::ClearAll() { Dictionary().clear(); }

}  // namespace zarvo
