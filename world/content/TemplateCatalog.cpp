/*
 * Turns a folder of JSON files into owned templates with lookup maps beside them. A file goes
 * through parsing, the factory, field reading, validation and Add in that order; one rejected
 * before Add is skipped alone, while a refused Add abandons the whole load. The maps hold plain
 * pointers to objects owned by the list, which stay in place when the list grows or moves.
 */
#include "world/content/TemplateCatalog.hpp"

#include <nlohmann/json.hpp>

#include "engine/resources/JsonResources.hpp"
#include "engine/resources/Resources.hpp"
#include "framework/logging/Logs.hpp"
#include "world/Extensions.hpp"
#include "world/content/TemplateFields.hpp"

namespace zarvo {

TemplateCatalog TemplateCatalog::Load(std::string_view folder, Key key, const Factory& make) {
    TemplateCatalog catalog(key);
    auto problem = [&](std::string message) {
        Logs::Error(message);
        catalog.problems_.push_back(std::move(message));
    };
    for (const std::string& path : engine::Resources::List(folder, ".json")) {
        std::string error;
        auto json = engine::JsonResources::Read(path, &error);
        if (!json) {
            problem(error);
            continue;
        }
        if (!json->is_object() || !(*json)["type"].is_string() || !(*json)["name"].is_string() ||
            (*json)["name"].get<std::string>().empty()) {
            problem(path + ": a template needs a \"type\" and a non-empty \"name\"");
            continue;
        }
        const std::string type = (*json)["type"].get<std::string>();
        auto added = make(type);
        if (!added) {
            problem(path + ": no template type '" + type + "' in " + std::string(folder));
            continue;
        }
        TemplateFields fields(*json, path);
        // Both header keys are read again through fields so that CheckUnknownKeys counts them as
        // known.
        std::string ignoredType;
        fields.Text("type", ignoredType);
        fields.Text("name", added->name);
        added->Read(fields);
        fields.CheckUnknownKeys();
        // Validate therefore runs only on a template whose fields raised no error, and one file
        // can report several problems at once.
        if (!fields.Errors().empty()) {
            for (const auto& e : fields.Errors()) problem(e);
            continue;
        }
        added->Validate();
        if (!catalog.Add(std::move(added))) {
            Logs::Error("Templates of " + std::string(folder) + " refused: " + catalog.error_);
            // The message is saved first because the assignment replaces the whole catalog,
            // including the templates and problems gathered so far.
            std::string error = std::move(catalog.error_);
            catalog = TemplateCatalog(key);
            catalog.error_ = std::move(error);
            return catalog;
        }
    }
    return catalog;
}

bool TemplateCatalog::Add(std::unique_ptr<ScriptableTemplate> added) {
    const ScriptableTemplate* t = added.get();
    // Equal names have equal hashes, so under Key::Hash a repeated name is refused here. Under
    // Key::Name the hash map stays empty and lookups by hash find nothing.
    if (key_ == Key::Hash) {
        const std::int32_t hash = Extensions::GetStableHashCode(t->name);
        auto [it, fresh] = byHash_.emplace(hash, t);
        if (!fresh) {
            error_ =
                "templates '" + it->second->name + "' and '" + t->name + "' share the hash " + std::to_string(hash);
            return false;
        }
    }
    auto [it, fresh] = byName_.emplace(t->name, t);
    if (!fresh) {
        if (key_ == Key::Hash) byHash_.erase(Extensions::GetStableHashCode(t->name));
        error_ = "two templates are named '" + t->name + "'";
        return false;
    }
    // Ownership moves to the list last, so a refused template is destroyed with the argument.
    all_.push_back(std::move(added));
    return true;
}

const ScriptableTemplate* TemplateCatalog::Find(std::int32_t hash) const {
    auto it = byHash_.find(hash);
    return it == byHash_.end() ? nullptr : it->second;
}

const ScriptableTemplate* TemplateCatalog::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ScriptableTemplate* TemplateCatalog::Require(std::int32_t hash, std::string_view what) const {
    const ScriptableTemplate* found = Find(hash);
    // The insert succeeds once per key, which limits the logging to the first caller's what. The #
    // marks hashes in the set they share with names.
    if (!found && reported_.insert("#" + std::to_string(hash)).second)
        Logs::Error(std::string(what) + ": no template of hash " + std::to_string(hash));
    return found;
}

const ScriptableTemplate* TemplateCatalog::Require(std::string_view name, std::string_view what) const {
    const ScriptableTemplate* found = Find(name);
    if (!found && reported_.insert(std::string(name)).second)
        Logs::Error(std::string(what) + ": no template named '" + std::string(name) + "'");
    return found;
}

}  // namespace zarvo
