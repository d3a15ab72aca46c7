#pragma once
// Reads the fields of one template file ({"type": "EquipmentItem", "name": "...", ...}) into a
// template's members. A field that is absent keeps the member's default; a field of the wrong
// kind, and any key that no Read asked for, is an error of the file (Errors), so a misspelt
// field never passes silently. Level-based values are written {"base": 60, "bonus": 10} or as
// a plain number (the base, bonus 0).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Vector2.hpp"
#include "world/LevelBased.hpp"

namespace zarvo {

class TemplateFields {
public:
    TemplateFields(const nlohmann::json& object, std::string where);

    void Int(std::string_view key, std::int32_t& value);
    void Long(std::string_view key, std::int64_t& value);
    void Float(std::string_view key, float& value);
    void Bool(std::string_view key, bool& value);
    void Text(std::string_view key, std::string& value);
    void Texts(std::string_view key, std::vector<std::string>& values);
    void Level(std::string_view key, LevelBasedInt& value);
    void Level(std::string_view key, LevelBasedFloat& value);
    void Level(std::string_view key, LevelBasedLong& value);
    // An enumeration written as one of `names` (index = value) or as its number.
    void Enum(std::string_view key, std::int32_t& value, std::initializer_list<std::string_view> names);
    // A list of records, each read by `read` with its own fields.
    void Records(std::string_view key, const std::function<void(TemplateFields&)>& read);

    // Adds the unknown keys to the errors; call after every Read has run.
    void CheckUnknownKeys();
    void Error(std::string message);
    const std::vector<std::string>& Errors() const { return errors_; }
    const std::string& Where() const { return where_; }

private:
    const nlohmann::json* Take(std::string_view key);
    void Wrong(std::string_view key, const char* expected);
    template <class T, class Check>
    void Number(std::string_view key, T& value, const char* expected, Check check);

    const nlohmann::json& object_;
    std::string where_;
    std::set<std::string, std::less<>> used_;
    std::vector<std::string> errors_;
};

}  // namespace zarvo
