#pragma once
// A reference to a scene by name, as a component setting holds it.
#include <string>
#include <utility>

namespace zarvo {

class SceneField {
public:
    SceneField() = default;
    explicit SceneField(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& SceneName() const { return sceneName_; }
    operator const std::string&() const { return sceneName_; }
    // A reference without a name counts as missing.
    bool IsSet() const { return !sceneName_.empty(); }

private:
    std::string sceneName_;
};

}  // namespace zarvo
