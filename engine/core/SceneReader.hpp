#pragma once
// Builds a scene from its JSON description through the component registry:
//
//   {"objects": [{"name": "Master", "tag": "Untagged", "layer": 0, "active": true,
//                 "position": [0, 0, 0],
//                 "components": [{"type": "Heartbeat", "enabled": true,
//                                 "fields": {"interval": 5}}],
//                 "children": [...]}]}
//
// Only "name" is required; "position" ([x, y] or [x, y, z]) is relative to the parent.
// Fields are applied in file order; object and component
// references name an object of the same scene (the first one of that name, depth-first).
// Any unknown key, component type or field and any value of the wrong kind fails the whole
// read with a message naming the source, the object path and the field.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Scene;

class SceneReader {
public:
    // The scene, not yet activated, or null with `error` set.
    static std::unique_ptr<Scene> Read(const std::string& sceneName, std::string_view json,
                                       const std::string& source, std::string& error);

private:
    class Reader;
};

}  // namespace engine
