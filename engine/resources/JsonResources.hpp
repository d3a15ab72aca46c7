#pragma once
// JSON resources by path ("templates/items/Sword" finds templates/items/Sword.json). The one
// public header of the engine that carries nlohmann json: include it only where JSON is read.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class JsonResources {
public:
    // The parsed document, or none with `error` naming the file and the fault.
    static std::optional<nlohmann::json> Read(std::string_view path, std::string* error = nullptr);
    // Parses outside text without throwing; none with `error` set when it is not JSON.
    static std::optional<nlohmann::json> Parse(std::string_view text, const std::string& source,
                                               std::string* error = nullptr);
};

}  // namespace engine
