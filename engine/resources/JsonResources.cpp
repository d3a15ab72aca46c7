/*
 * Turns resource files or given text into JSON documents, reporting a failure as an empty result
 * with a message. Reading finds the text through Resources, then shares the parsing step.
 */
#include "engine/resources/JsonResources.hpp"

#include "engine/resources/Resources.hpp"

namespace engine {

std::optional<nlohmann::json> JsonResources::Read(std::string_view path, std::string* error) {
    std::string withExtension(path);
    if (!withExtension.ends_with(".json")) withExtension += ".json";
    auto text = Resources::ReadText(withExtension, error);
    if (!text) return std::nullopt;
    return Parse(*text, withExtension, error);
}

std::optional<nlohmann::json> JsonResources::Parse(std::string_view text, const std::string& source,
                                                   std::string* error) {
    // Only syntax errors are caught; the parser's own message, which tells the position, follows
    // the source name.
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        if (error) *error = source + ": invalid JSON: " + e.what();
        return std::nullopt;
    }
}

}  // namespace engine
