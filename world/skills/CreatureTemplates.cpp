/*
 * Reads JSON files into skill and item records and registers them by way of one shared folder
 * loop. LoadAll runs the loop for skills and then for items; the loop passes each parsed object to
 * ReadSkill or ReadItem and the finished record to Register. Helpers report bad data by throwing
 * LoadError, which LoadAll turns into a log line and a false result.
 */
#include "world/skills/CreatureTemplates.hpp"

#include <memory>

#include "engine/resources/JsonResources.hpp"
#include "engine/resources/Resources.hpp"
#include "framework/logging/Logs.hpp"
#include "world/records/Buff.hpp"
#include "world/records/Item.hpp"
#include "world/skills/TargetDamageSkill.hpp"

namespace zarvo {
namespace {

using Json = nlohmann::json;

bool loaded = false;

struct LoadError {
    std::string message;
};

// A missing key leaves `out` as it was, so the defaults of the record stay in force. The library's
// conversion exception is replaced by one that names the file and key.
template <class T>
void Get(const Json& j, const char* key, T& out, const std::string& file) {
    if (!j.contains(key)) return;
    try {
        out = j.at(key).get<T>();
    } catch (const std::exception&) {
        throw LoadError{file + ": \"" + key + "\" has the wrong type"};
    }
}

template <class L>
void Level(const Json& j, const char* key, L& out, const std::string& file) {
    if (!j.contains(key)) return;
    const Json& v = j.at(key);
    // A bare number such as "damage": 5 is refused. An object may give just one half:
    // {"baseValue": 10} leaves bonusPerLevel at its default.
    if (!v.is_object()) throw LoadError{file + ": \"" + key + "\" must be {\"baseValue\", \"bonusPerLevel\"}"};
    Get(v, "baseValue", out.baseValue, file);
    Get(v, "bonusPerLevel", out.bonusPerLevel, file);
}

void Common(const Json& j, ScriptableSkill& s, const std::string& file) {
    Get(j, "name", s.name, file);
    Get(j, "followupDefaultAttack", s.followupDefaultAttack, file);
    Get(j, "learnDefault", s.learnDefault, file);
    Get(j, "cancelCastIfTargetDied", s.cancelCastIfTargetDied, file);
    Get(j, "requiresWeapon", s.requiresWeapon, file);
    Get(j, "maxLevel", s.maxLevel, file);
    Level(j, "manaCosts", s.manaCosts, file);
    Level(j, "castTime", s.castTime, file);
    Level(j, "cooldown", s.cooldown, file);
    Level(j, "castRange", s.castRange, file);
    int type = 0;
    Get(j, "skillType", type, file);
    // Checked before the cast, so no number outside 0 to 4 becomes a SkillType. A missing key
    // keeps the 0 set above and passes.
    if (type < 0 || type > 4) throw LoadError{file + ": \"skillType\" must be 0 to 4"};
    s.skillType = static_cast<SkillType>(type);
}

// The kind is read first because it decides which class to build. If it is missing, the string
// stays empty and the load fails as an unknown kind.
std::unique_ptr<ScriptableSkill> ReadSkill(const Json& j, const std::string& file) {
    std::string kind;
    Get(j, "kind", kind, file);
    if (kind == "TargetDamageSkill") {
        auto s = std::make_unique<TargetDamageSkill>();
        Common(j, *s, file);
        Level(j, "damage", s->damage, file);
        return s;
    }
    if (kind == "TargetProjectileSkill") {
        auto s = std::make_unique<TargetProjectileSkill>();
        Common(j, *s, file);
        Level(j, "damage", s->damage, file);
        Get(j, "projectile", s->projectile, file);
        return s;
    }
    throw LoadError{file + ": unknown skill kind '" + kind + "'"};
}

std::unique_ptr<ScriptableItem> ReadItem(const Json& j, const std::string& file) {
    auto item = std::make_unique<ScriptableItem>();
    Get(j, "name", item->name, file);
    // Unlike a skill, an item may leave out its kind and then counts as Plain.
    std::string kind = "Plain";
    Get(j, "kind", kind, file);
    if (kind == "Plain") item->kind = ItemKind::Plain;
    else if (kind == "Equipment") item->kind = ItemKind::Equipment;
    else if (kind == "Potion") item->kind = ItemKind::Potion;
    else throw LoadError{file + ": unknown item kind '" + kind + "'"};
    Get(j, "hasMagic", item->hasMagic, file);
    Get(j, "maxStack", item->maxStack, file);
    return item;
}

// The first bad file ends the whole load, because every failure throws out of the loop. Both the
// JSON reader and `add` write their message into the same `error` string.
template <class Read, class Add>
void LoadFolder(const char* folder, Read read, Add add) {
    for (const std::string& path : engine::Resources::List(folder, ".json")) {
        std::string error;
        auto json = engine::JsonResources::Read(path, &error);
        if (!json) throw LoadError{error};
        if (!json->is_object()) throw LoadError{path + ": expected an object"};
        auto record = read(*json, path);
        // Tested before `add`, since moving the record away leaves nothing to inspect.
        if (record->name.empty()) throw LoadError{path + ": \"name\" is missing"};
        if (!add(std::move(record), &error)) throw LoadError{error};
    }
}

}  // namespace

bool CreatureTemplates::Loaded() { return loaded; }

// Returns true at once after an earlier success, without reading files again. `error` may be null;
// the message is logged either way.
bool CreatureTemplates::LoadAll(std::string* error) {
    if (loaded) return true;
    try {
        LoadFolder("templates/skills", ReadSkill,
                   [](std::unique_ptr<ScriptableSkill> s, std::string* e) { return ScriptableSkill::Register(std::move(s), e); });
        LoadFolder("templates/items", ReadItem,
                   [](std::unique_ptr<ScriptableItem> i, std::string* e) { return ScriptableItem::Register(std::move(i), e); });
    } catch (const LoadError& e) {
        Logs::Error(e.message);
        if (error) *error = e.message;
        return false;
    }
    // Set only when both folders went through, so Loaded() stays false after a failure.
    loaded = true;
    return true;
}

}  // namespace zarvo
