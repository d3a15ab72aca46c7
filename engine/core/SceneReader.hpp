#pragma once
// Builds a scene from its JSON description through the component registry:
//
//   {"objects": [{"name": "Master", "tag": "Untagged", "layer": 0, "active": true,
//                 "position": [0, 0, 0],
//                 "components": [{"type": "Heartbeat", "enabled": true,
//                                 "fields": {"interval": 5}}],
//                 "children": [...]}]}
//
// Only "name" is required; "position" ([x, y] or [x, y, z]) is relative to the parent, as
// are "rotation" (Euler angles in degrees, [x, y, z]; [x, y] leaves z at 0) and "scale"
// ([x, y] with z 1, or [x, y, z]).
// An object may name an object template, "template": "Slime", read from
// content/templates/objects/Slime.json (one object description of the same form): the
// object is built from the template first, then the object's own keys apply on top: its
// name, tag, layer, active flag, position, rotation and scale replace the template's, each of its
// components sets its fields on the template's component of the same type (or is added
// when the template has none), and its children are added.
// Fields are applied in file order; object and component
// references name an object of the same scene (the first one of that name, depth-first).
// Any unknown key, component type or field and any value of the wrong kind fails the whole
// read with a message naming the source, the object path and the field.
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Vector3.hpp"

namespace engine {

class GameObject;
class Scene;

class SceneReader {
public:
    // The scene, not yet activated, or null with `error` set.
    static std::unique_ptr<Scene> Read(const std::string& sceneName, std::string_view json, const std::string& source,
                                       std::string& error);

    // A new object built from the object template `templateName` at the world `position`,
    // as a root of the active scene (or a child of `parent`), awoken and enabled at once
    // when active. Null with `error` set when the template is missing or malformed.
    // References inside a template name objects of the template itself. Templates are read
    // once and kept.
    static GameObject* Instantiate(const std::string& templateName, Vector3 position, std::string& error,
                                   GameObject* parent = nullptr);
    // The resource path of an object template.
    static std::string TemplatePath(const std::string& templateName);

private:
    class Reader;
};

}  // namespace engine
