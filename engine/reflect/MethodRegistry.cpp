/*
 * Stores callable methods per type and answers lookups by exact name or by prefix. Prefix results
 * are cached on first request, and Add keeps the cached lists up to date. Inherit copies a base's
 * methods into a derived type through Add, so they behave like the type's own entries.
 */
#include "engine/reflect/MethodRegistry.hpp"

#include <deque>
#include <functional>
#include <map>
#include <unordered_map>

namespace engine {
namespace {

struct TypeMethods {
    std::deque<MethodInfo> methods;  // a deque keeps the addresses that the lists hold
    std::map<std::string, std::vector<const MethodInfo*>, std::less<>> byPrefix;
};

std::unordered_map<std::type_index, TypeMethods>& Types() {
    static std::unordered_map<std::type_index, TypeMethods> types;
    return types;
}

const std::vector<const MethodInfo*>& EmptyList() {
    static const std::vector<const MethodInfo*> empty;
    return empty;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::uint64_t& ChangeCount() {
    static std::uint64_t count = 0;
    return count;
}

}  // namespace

const MethodInfo* MethodRegistry::Find(std::type_index type, std::string_view name) {
    auto it = Types().find(type);
    if (it == Types().end()) return nullptr;
    for (const auto& method : it->second.methods)
        if (method.Name() == name) return &method;
    return nullptr;
}

// The returned reference stays valid until the type is cleared, and its list may grow when Add
// runs. An empty result is cached too if the type is known.
const std::vector<const MethodInfo*>& MethodRegistry::GetMethodsByPrefix(std::type_index type,
                                                                         std::string_view prefix) {
    auto it = Types().find(type);
    if (it == Types().end()) return EmptyList();
    auto& table = it->second;
    if (auto cached = table.byPrefix.find(prefix); cached != table.byPrefix.end()) return cached->second;
    std::vector<const MethodInfo*> found;
    for (const auto& method : table.methods)
        if (StartsWith(method.Name(), prefix)) found.push_back(&method);
    return table.byPrefix.emplace(std::string(prefix), std::move(found)).first->second;
}

// Ends the life of the type's methods and cached lists, so pointers and references obtained
// earlier must be dropped, including those held by copies that Inherit made from this type.
void MethodRegistry::Clear(std::type_index type) {
    Types().erase(type);
    ++ChangeCount();
}

std::uint64_t MethodRegistry::Changes() { return ChangeCount(); }

bool MethodRegistry::HasType(std::type_index type) { return Types().count(type) != 0; }

void MethodRegistry::Add(std::type_index type, MethodInfo method) {
    // Counts replacements as well as additions, so a change in the number tells a caller to look
    // its methods up again.
    ++ChangeCount();
    auto& table = Types()[type];
    // A name holds one method per type, so an overload registered under the same name replaces the
    // earlier one.
    for (auto& existing : table.methods) {
        if (existing.Name() == method.Name()) {
            existing = std::move(method);  // same address: the cached lists stay right
            return;
        }
    }
    table.methods.push_back(std::move(method));
    const MethodInfo* added = &table.methods.back();
    for (auto& [prefix, list] : table.byPrefix)
        if (StartsWith(added->Name(), prefix)) list.push_back(added);
}

// Takes the base's methods as they are now; later additions do not follow. A derived method of the
// same name is overwritten, so overrides must be registered after this call.
void MethodRegistry::Inherit(std::type_index derived, std::type_index base, void* (*upcast)(void*)) {
    auto it = Types().find(base);
    if (it == Types().end()) return;
    std::vector<MethodInfo> copies;
    for (const auto& method : it->second.methods) {
        const MethodInfo* original = &method;
        copies.emplace_back(method.Name(), method.IsStatic(), method.Parameters(),
                            [original, upcast](void* object, const MethodArgument* args) {
                                // The invoker receives a bare pointer, so the length comes from
                                // the original's parameter list, which the copy shares and Call
                                // has already checked.
                                std::span<const MethodArgument> list(args, original->Parameters().size());
                                // A static method may come without an object, and upcast is then
                                // skipped.
                                original->Call(object ? upcast(object) : nullptr, list);
                            });
    }
    // Adding only after the loop keeps Add from changing a table that is still being walked.
    for (auto& copy : copies) Add(derived, std::move(copy));
}

}  // namespace engine
