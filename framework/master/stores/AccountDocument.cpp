/*
 * Turns account fields and code records into JSON text for a store, and back. Writing puts in
 * every field, with null for a missing token or code. Reading is lenient about single fields but
 * throws when the text as a whole is no JSON object. Key gives the folded form written beside
 * names and addresses when a store asks for keys.
 */
#include "framework/master/stores/AccountDocument.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "framework/master/stores/SecretDigest.hpp"

namespace zarvo {
namespace {

using Json = nlohmann::ordered_json;

// Invalid UTF-8 is replaced instead of making dump throw, so a strange name can't stop a save.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json Parse(const std::string& text) {
    // The parser's own exceptions are off, so broken text and a non-object end in the same
    // std::invalid_argument.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) throw std::invalid_argument("a stored document is no JSON object");
    return json;
}

// A field that is missing, null or of another type reads as empty text, so a null token comes back
// as an empty one.
std::string Text(const Json& json, const char* field) {
    const auto it = json.find(field);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Flag(const Json& json, const char* field) {
    const auto it = json.find(field);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::string AccountDocument::Key(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    std::string key(text.substr(first, last - first + 1));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::string AccountDocument::ToJson(const StoredAccount::Fields& fields, bool withKeys) {
    Json json;
    json["Username"] = fields.Username;
    json["Password"] = fields.Password;
    json["Email"] = fields.Email;
    if (auto digest = SecretDigest::Of(fields.Token)) {
        json["Token"] = *digest;
    } else {
        json["Token"] = nullptr;
    }
    json["IsAdmin"] = fields.IsAdmin;
    json["IsGuest"] = fields.IsGuest;
    json["IsEmailConfirmed"] = fields.IsEmailConfirmed;
    // Set even without entries, so the document then holds {} and not a missing field.
    json["Properties"] = Json::object();
    for (const auto& [key, value] : fields.Properties) json["Properties"][key] = value;
    if (withKeys) {
        json["UsernameKey"] = Key(fields.Username);
        json["EmailKey"] = Key(fields.Email);
    }
    return Dump(json);
}

StoredAccount::Fields AccountDocument::FromJson(const std::string& text) {
    const Json json = Parse(text);
    StoredAccount::Fields fields;
    fields.Username = Text(json, "Username");
    fields.Password = Text(json, "Password");
    fields.Email = Text(json, "Email");
    fields.Token = Text(json, "Token");
    fields.IsAdmin = Flag(json, "IsAdmin");
    fields.IsGuest = Flag(json, "IsGuest");
    fields.IsEmailConfirmed = Flag(json, "IsEmailConfirmed");
    if (const auto it = json.find("Properties"); it != json.end() && it->is_object())
        for (const auto& [key, value] : it->items())
            if (value.is_string()) fields.Properties[key] = value.get<std::string>();
    return fields;
}

// The code arrives here already digested and is written as it is.
std::string AccountDocument::CodeJson(const std::string& email, const std::optional<std::string>& digest,
                                      bool withKeys) {
    Json json;
    json["Email"] = email;
    if (digest) {
        json["Code"] = *digest;
    } else {
        json["Code"] = nullptr;
    }
    if (withKeys) json["EmailKey"] = Key(email);
    return Dump(json);
}

std::pair<std::string, std::optional<std::string>> AccountDocument::CodeFromJson(const std::string& text) {
    const Json json = Parse(text);
    std::optional<std::string> code;
    // The optional keeps a null code apart from a stored text.
    if (const auto it = json.find("Code"); it != json.end() && it->is_string()) code = it->get<std::string>();
    return {Text(json, "Email"), code};
}

}  // namespace zarvo
