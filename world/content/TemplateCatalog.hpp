#pragma once
// Every template of one kind, read from the JSON files below a content folder
// ("templates/items") and keyed by the stable text hash of the name or by the name itself.
// Each file is one template: {"type": "<kind>", "name": "<name>", <fields>}; `make` builds
// an empty template of the type (null for a type the folder may not hold).
//
// A file that cannot be read or whose fields are malformed is left out with an error line
// (Problems). Two templates whose keys collide fail the whole load: the catalog is empty and
// Error names both templates and the key, so a start-up check can refuse to run.
// A lookup of a key that no template has gives null; Require also logs it, once per key.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "world/content/ScriptableTemplate.hpp"

namespace zarvo {

class TemplateCatalog {
public:
    enum class Key { Hash, Name };
    using Factory = std::function<std::unique_ptr<ScriptableTemplate>(std::string_view type)>;

    explicit TemplateCatalog(Key key = Key::Hash) : key_(key) {}

    static TemplateCatalog Load(std::string_view folder, Key key, const Factory& make);

    // Adds a template; false (nothing added, Error set) when its key is taken.
    bool Add(std::unique_ptr<ScriptableTemplate> added);

    const ScriptableTemplate* Find(std::int32_t hash) const;
    const ScriptableTemplate* Find(std::string_view name) const;
    const ScriptableTemplate* Require(std::int32_t hash, std::string_view what) const;
    const ScriptableTemplate* Require(std::string_view name, std::string_view what) const;

    // The templates in the order of their files.
    const std::vector<std::unique_ptr<ScriptableTemplate>>& All() const { return all_; }
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    Key key_;
    std::vector<std::unique_ptr<ScriptableTemplate>> all_;
    std::unordered_map<std::int32_t, const ScriptableTemplate*> byHash_;
    std::unordered_map<std::string, const ScriptableTemplate*> byName_;
    std::string error_;
    std::vector<std::string> problems_;
    mutable std::set<std::string> reported_;
};

// The catalog of one template type T, whose factory only makes T or kinds derived from it.
template <class T>
class TemplateDictionary {
public:
    explicit TemplateDictionary(TemplateCatalog catalog = TemplateCatalog()) : catalog_(std::move(catalog)) {}

    const T* Find(std::int32_t hash) const { return static_cast<const T*>(catalog_.Find(hash)); }
    const T* Find(std::string_view name) const { return static_cast<const T*>(catalog_.Find(name)); }
    const T* Require(std::int32_t hash, std::string_view what) const {
        return static_cast<const T*>(catalog_.Require(hash, what));
    }
    const T* Require(std::string_view name, std::string_view what) const {
        return static_cast<const T*>(catalog_.Require(name, what));
    }
    bool Add(std::unique_ptr<T> added) { return catalog_.Add(std::move(added)); }
    std::size_t Size() const { return catalog_.All().size(); }
    std::vector<const T*> All() const {
        std::vector<const T*> out;
        for (const auto& t : catalog_.All()) out.push_back(static_cast<const T*>(t.get()));
        return out;
    }
    const TemplateCatalog& Catalog() const { return catalog_; }

    // The process's dictionary of T, made by `load` on first use and kept; SetProcess
    // replaces it (tools and tests).
    static const TemplateDictionary& Process(TemplateDictionary (*load)()) {
        auto& slot = Slot();
        if (!slot) slot.emplace(load());
        return *slot;
    }
    static void SetProcess(TemplateDictionary dictionary) { Slot().emplace(std::move(dictionary)); }

private:
    static std::optional<TemplateDictionary>& Slot() {
        static std::optional<TemplateDictionary> slot;
        return slot;
    }

    TemplateCatalog catalog_;
};

}  // namespace zarvo
