#pragma once
// The content's own settings, content/config.json: {"firstScene": "MainDemo"}.
#include <optional>
#include <string>

namespace engine {

struct ContentConfig {
    std::string firstScene;

    // None with `error` set when the file is missing or malformed.
    static std::optional<ContentConfig> Load(std::string* error = nullptr);
};

}  // namespace engine
