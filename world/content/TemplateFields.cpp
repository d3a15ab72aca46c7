/*
 * Checks JSON values against the type a template member expects and copies those that fit. The
 * typed reads go through Take, which records the key as known; a value of the wrong kind is not
 * stored, and its message joins the error list. Reading goes on after an error, so one pass can
 * gather several. CheckUnknownKeys compares the object with the recorded keys and so has to run
 * last.
 */
#include "world/content/TemplateFields.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace zarvo {

// Keeps a reference to the JSON object, which must outlive this reader.
TemplateFields::TemplateFields(const nlohmann::json& object, std::string where)
    : object_(object), where_(std::move(where)) {}

const nlohmann::json* TemplateFields::Take(std::string_view key) {
    // Recorded before any return, so a key written as null counts as known although it reads as
    // absent.
    used_.emplace(key);
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() || it->is_null() ? nullptr : &*it;
}

void TemplateFields::Error(std::string message) { errors_.push_back(where_ + ": " + std::move(message)); }

void TemplateFields::Wrong(std::string_view key, const char* expected) {
    Error("field '" + std::string(key) + "' should be " + expected);
}

// Also serves booleans and texts. The check runs before get, which would throw on a wrong kind and
// silently narrow a number that is too large.
template <class T, class Check>
void TemplateFields::Number(std::string_view key, T& value, const char* expected, Check check) {
    const nlohmann::json* v = Take(key);
    if (!v) return;
    if (!check(*v)) return Wrong(key, expected);
    value = v->get<T>();
}

namespace {

template <class T>
bool IsInteger(const nlohmann::json& v) {
    // The parser stores non-negative whole numbers as unsigned, so they are compared without
    // passing through a signed type. For 32 bits, 2147483647 passes and 2147483648 fails; 3.0 is a
    // floating-point value and fails below.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (!v.is_number_integer()) return false;
    const auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<T>::min() && i <= std::numeric_limits<T>::max();
}

bool IsFloat(const nlohmann::json& v) {
    // The range is tested as double, before narrowing: 1e39 is finite there but too large for a
    // float.
    return v.is_number() && std::isfinite(v.get<double>()) &&
           std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

}  // namespace

void TemplateFields::Int(std::string_view key, std::int32_t& value) {
    Number(key, value, "a 32-bit whole number", IsInteger<std::int32_t>);
}
void TemplateFields::Long(std::string_view key, std::int64_t& value) {
    Number(key, value, "a 64-bit whole number", IsInteger<std::int64_t>);
}
void TemplateFields::Float(std::string_view key, float& value) { Number(key, value, "a number", IsFloat); }

void TemplateFields::Bool(std::string_view key, bool& value) {
    Number(key, value, "true or false", [](const nlohmann::json& v) { return v.is_boolean(); });
}

void TemplateFields::Text(std::string_view key, std::string& value) {
    Number(key, value, "a text", [](const nlohmann::json& v) { return v.is_string(); });
}

void TemplateFields::Texts(std::string_view key, std::vector<std::string>& values) {
    const nlohmann::json* v = Take(key);
    if (!v) return;
    if (!v->is_array()) return Wrong(key, "a list of texts");
    // Filled aside, so one bad entry leaves the member's list whole.
    std::vector<std::string> out;
    for (const auto& e : *v) {
        if (e.is_null()) {
            out.emplace_back();  // an empty entry, e.g. of a recipe
        } else if (e.is_string()) {
            out.push_back(e.get<std::string>());
        } else {
            return Wrong(key, "a list of texts");
        }
    }
    values = std::move(out);
}

namespace {

template <class L, class T>
bool ReadLevel(const nlohmann::json& v, L& value, bool (*check)(const nlohmann::json&)) {
    if (check(v)) {
        value = L{v.get<T>(), 0};
        return true;
    }
    if (!v.is_object()) return false;
    // An unknown key inside the record is refused here, since CheckUnknownKeys looks only at the
    // keys of the outer object.
    for (const auto& [k, e] : v.items())
        if ((k != "base" && k != "bonus") || !check(e)) return false;
    // Starts from a fresh value, not from the member's default, so a record with only a bonus does
    // not keep a default base.
    L out{};
    if (v.contains("base")) out.baseValue = v["base"].get<T>();
    if (v.contains("bonus")) out.bonusPerLevel = v["bonus"].get<T>();
    value = out;
    return true;
}

}  // namespace

void TemplateFields::Level(std::string_view key, LevelBasedInt& value) {
    if (const auto* v = Take(key); v && !ReadLevel<LevelBasedInt, std::int32_t>(*v, value, IsInteger<std::int32_t>))
        Wrong(key, "a whole number or {\"base\", \"bonus\"} of whole numbers");
}
void TemplateFields::Level(std::string_view key, LevelBasedFloat& value) {
    if (const auto* v = Take(key); v && !ReadLevel<LevelBasedFloat, float>(*v, value, IsFloat))
        Wrong(key, "a number or {\"base\", \"bonus\"} of numbers");
}
void TemplateFields::Level(std::string_view key, LevelBasedLong& value) {
    if (const auto* v = Take(key); v && !ReadLevel<LevelBasedLong, std::int64_t>(*v, value, IsInteger<std::int64_t>))
        Wrong(key, "a whole number or {\"base\", \"bonus\"} of whole numbers");
}

void TemplateFields::Enum(std::string_view key, std::int32_t& value, std::initializer_list<std::string_view> names) {
    const nlohmann::json* v = Take(key);
    if (!v) return;
    if (v->is_string()) {
        // The position in names is the value and the match is exact. An unlisted text falls
        // through to the error below.
        std::int32_t i = 0;
        for (auto name : names) {
            if (v->get<std::string>() == name) {
                value = i;
                return;
            }
            ++i;
        }
    } else if (IsInteger<std::int32_t>(*v) && v->get<std::int64_t>() >= 0 &&
               v->get<std::int64_t>() < static_cast<std::int64_t>(names.size())) {
        // Numbers count from 0: with three names, 2 is accepted and 3 is an error.
        value = v->get<std::int32_t>();
        return;
    }
    std::string allowed;
    for (auto name : names) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    Error("field '" + std::string(key) + "' should be one of " + allowed);
}

void TemplateFields::Records(std::string_view key, const std::function<void(TemplateFields&)>& read) {
    const nlohmann::json* v = Take(key);
    if (!v) return;
    if (!v->is_array()) return Wrong(key, "a list of records");
    for (std::size_t i = 0; i < v->size(); ++i) {
        // Each element gets its own reader and set of known keys. Its place joins the message
        // prefix, as in drops[2], so nested lists report the full path.
        TemplateFields element((*v)[i], where_ + " " + std::string(key) + "[" + std::to_string(i) + "]");
        if (!(*v)[i].is_object()) {
            element.Error("should be a record");
        } else {
            read(element);
            element.CheckUnknownKeys();
        }
        // Copied up because the element's reader ends with this pass.
        errors_.insert(errors_.end(), element.errors_.begin(), element.errors_.end());
    }
}

void TemplateFields::CheckUnknownKeys() {
    if (!object_.is_object()) return;
    // Keys holding null are visited too, so a misspelt one is still reported.
    for (const auto& [k, v] : object_.items())
        if (!used_.contains(k)) Error("unknown field '" + k + "'");
}

}  // namespace zarvo
