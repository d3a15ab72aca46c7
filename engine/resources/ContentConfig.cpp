/*
 * Reads the settings through JsonResources and hands them out only when they are complete, with
 * errors from reading passed on unchanged.
 */
#include "engine/resources/ContentConfig.hpp"

#include "engine/resources/JsonResources.hpp"

namespace engine {

std::optional<ContentConfig> ContentConfig::Load(std::string* error) {
    auto json = JsonResources::Read("config.json", error);
    if (!json) return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<ContentConfig> {
        if (error) *error = "config.json: " + why;
        return std::nullopt;
    };
    if (!json->is_object()) return fail("expected an object");
    ContentConfig config;
    auto first = json->find("firstScene");
    // The order matters: the text is fetched only once the entry is known to exist and to be a
    // string.
    if (first == json->end() || !first->is_string() || first->get<std::string>().empty())
        return fail("\"firstScene\" must be a scene name");
    config.firstScene = first->get<std::string>();
    return config;
}

}  // namespace engine
