/*
 * Builds a Scene from JSON text, and single objects from template files. Reading takes two passes:
 * the first creates objects and components and sets their plain fields, while fields that refer to
 * other objects are queued by name; the second looks those names up once the whole tree exists. An
 * error at any depth is thrown and becomes an error string at the two entry points, where the
 * unfinished scene is dropped. A scene is returned without being activated, whereas an
 * instantiated template is moved into a live scene and then activated.
 */
#include "engine/core/SceneReader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/resources/Resources.hpp"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Bounds the recursion of children and templates together, since both pass depth + 1. Root objects
// start at 1, so level 64 is accepted and level 65 is refused.
constexpr int kMaxDepth = 64;

// Not derived from std::exception, so the entry points need a handler of its own for it. The
// message already starts with the source.
struct ReadError {
    std::string message;
};

// Describes a wrong value by its JSON type and text. The replace handler keeps dump from throwing
// on invalid UTF-8, which would hide the real error. A text of 52 bytes is cut to 37 plus "...",
// which makes 40.
std::string Shown(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return std::string(value.type_name()) + " " + text;
}

std::string KindName(const FieldType& type) {
    return type.list ? std::string("list of ") + FieldKindName(type.kind) : FieldKindName(type.kind);
}

// A reference field, set once every object of the scene exists.
struct PendingReference {
    // Plain pointers hold until the second pass because objects and components are owned through
    // unique_ptr, so a growing vector moves only the owners.
    Component* component;
    const FieldInfo* field;
    // One entry for a single reference, one per element for a list. An empty optional stands for
    // JSON null and sets a null reference.
    std::vector<std::optional<std::string>> names;
    std::string where;
    GameObject* scope;      // the object built from the innermost template, searched first
    std::string scopeName;  // that template's own name for its root object
};

}  // namespace

// Holds the state of one read. It is used for a single scene or object and then dropped, so a
// throw in the middle need not unwind its stacks.
class SceneReader::Reader {
public:
    // Keeps a reference to the string, which must therefore outlive the reader.
    explicit Reader(const std::string& source) : source_(source) {}

    void ReadObjectInto(const Json& description, Scene& scene) {
        ReadObject(description, scene, nullptr, "", 1);
        ResolveReferences(scene);
    }

    std::unique_ptr<Scene> Read(const std::string& sceneName, std::string_view text) {
        Json root;
        try {
            root = Json::parse(text.begin(), text.end());
        } catch (const Json::parse_error& e) {
            Fail("invalid JSON", e.what());
        }
        if (!root.is_object()) Fail("scene", "expected an object with \"objects\", got " + Shown(root));
        for (const auto& [key, value] : root.items())
            if (key != "objects") Fail("scene", "unknown key '" + key + "'");
        // Owned locally until the return, so any later Fail destroys the partly built scene. A
        // text without "objects" gives an empty scene.
        auto scene = std::unique_ptr<Scene>(new Scene(sceneName));
        if (root.contains("objects")) {
            const Json& objects = root["objects"];
            if (!objects.is_array()) Fail("scene", "\"objects\": expected array, got " + Shown(objects));
            for (const Json& object : objects) ReadObject(object, *scene, nullptr, "", 1);
        }
        ResolveReferences(*scene);
        return scene;
    }

private:
    [[noreturn]] void Fail(const std::string& where, const std::string& what) {
        throw ReadError{source_ + ": " + where + ": " + what};
    }

    // Creates one object and hands it to its parent or to the scene's roots before filling it in,
    // so the tree already owns it if a later key fails.
    void ReadObject(const Json& j, Scene& scene, GameObject* parent, const std::string& parentPath, int depth) {
        // The object's name is not known to be valid yet, so errors here can only point to the
        // parent's path.
        std::string anonymous = parentPath.empty() ? "object" : "object under '" + parentPath + "'";
        if (depth > kMaxDepth) Fail(anonymous, "objects nested deeper than " + std::to_string(kMaxDepth));
        if (!j.is_object()) Fail(anonymous, "expected an object, got " + Shown(j));
        if (!j.contains("name") || !j["name"].is_string()) Fail(anonymous, "\"name\" must be a string");

        auto owned = GameObject::Make(j["name"].get<std::string>());
        // Taken before the owner is moved into the tree; the object itself stays at the same
        // address.
        GameObject& object = *owned;
        object.parent_ = parent;
        object.scene_ = &scene;
        (parent ? parent->children_ : scene.roots_).push_back(std::move(owned));
        BuildObject(j, object, scene, parentPath, depth);
    }

    // Applies an object description to a created object: its template first, when it names
    // one, then its own keys (merging components into the template's of the same type).
    void BuildObject(const Json& j, GameObject& object, Scene& scene, const std::string& parentPath, int depth) {
        // Read without a check because ReadObject has checked it for an object and the template
        // branch below checks it before recursing. The path serves error messages: "Door" under
        // "Level" gives "Level/Door".
        const std::string name = j["name"].get<std::string>();
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        const std::string where = "object '" + path + "'";
        // Stays false without a template, so two components of the same type in one plain
        // description become two components.
        bool merge = false;
        if (j.contains("template")) {
            const Json& t = j["template"];
            if (!t.is_string()) Fail(where, "\"template\": expected string, got " + Shown(t));
            // Stays valid while nested templates are added to the cache, because an unordered_map
            // does not move its elements when it grows.
            const Json& templ = Template(t.get<std::string>(), where);
            if (!templ.contains("name") || !templ["name"].is_string())
                Fail(where, "template '" + t.get<std::string>() + "': \"name\" must be a string");
            // Only templates still being expanded count. If A uses B and B uses A, the list holds
            // A and B when A comes up again, and the read fails; two separate uses of A side by
            // side are fine.
            if (std::find(expanding_.begin(), expanding_.end(), t.get<std::string>()) != expanding_.end())
                Fail(where, "template '" + t.get<std::string>() + "' contains itself");
            if (depth + 1 > kMaxDepth) Fail(where, "templates nested deeper than " + std::to_string(kMaxDepth));
            expanding_.push_back(t.get<std::string>());
            // The template's own root name is kept because the object is renamed afterwards. If
            // template "Enemy" is used for object "Enemy1", a reference to "Enemy" inside the
            // template must still find this object.
            scope_.emplace_back(&object, templ["name"].get<std::string>());
            BuildObject(templ, object, scene, parentPath, depth + 1);
            scope_.pop_back();
            expanding_.pop_back();
            merge = true;
        }
        // The recursive call above has set the template's name, so the object's own name is put
        // back here.
        object.name_ = name;

        // A key given here overrides the template's value and a missing key leaves it alone.
        // Children are the exception: they are added after the template's children, never merged
        // with them.
        for (const auto& [key, value] : j.items()) {
            if (key == "name" || key == "template") continue;
            if (key == "tag") {
                if (!value.is_string()) Fail(where, "\"tag\": expected string, got " + Shown(value));
                object.tag_ = value.get<std::string>();
            } else if (key == "layer") {
                // An unsigned number too large for int64 turns negative in the conversion and so
                // fails the lower bound. A value such as 3.0 is refused because it is not stored
                // as an integer.
                if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 31)
                    Fail(where, "\"layer\": expected an int from 0 to 31, got " + Shown(value));
                object.layer_ = value.get<int>();
                // The field is written directly, so the class-wide change counter is raised by
                // hand; the transform keys below do the same.
                ++GameObject::layerChanges_;
            } else if (key == "active") {
                if (!value.is_boolean()) Fail(where, "\"active\": expected bool, got " + Shown(value));
                object.activeSelf_ = value.get<bool>();
            } else if (key == "position") {
                object.localPosition_ =
                    std::get<Vector3>(Scalar({FieldKind::Vector3}, value, where + ", \"position\""));
                ++GameObject::transformChanges_;
            } else if (key == "rotation") {
                object.localRotation_ =
                    Quaternion::Euler(std::get<Vector3>(Scalar({FieldKind::Vector3}, value, where + ", \"rotation\"")));
                ++GameObject::transformChanges_;
            } else if (key == "scale") {
                Vector3 scale = std::get<Vector3>(Scalar({FieldKind::Vector3}, value, where + ", \"scale\""));
                // Scalar fills a missing z with 0, which would flatten the object. A scale of [2,
                // 3] therefore becomes (2, 3, 1).
                if (value.size() == 2) scale.z = 1;
                object.localScale_ = scale;
                ++GameObject::transformChanges_;
            } else if (key == "components") {
                if (!value.is_array()) Fail(where, "\"components\": expected array, got " + Shown(value));
                for (const Json& component : value) ReadComponent(component, object, where, merge);
            } else if (key == "children") {
                if (!value.is_array()) Fail(where, "\"children\": expected array, got " + Shown(value));
                for (const Json& child : value) ReadObject(child, scene, &object, path, depth + 1);
            } else {
                Fail(where, "unknown key '" + key + "'");
            }
        }
    }

    // Returns the parsed template, reading its file only on first use. Failures are not cached, so
    // a missing or malformed file is tried again at the next request.
    const Json& Template(const std::string& name, const std::string& where) {
        auto& cache = TemplateCache();
        if (auto it = cache.find(name); it != cache.end()) return it->second;
        // The name becomes part of a file path, so parts that could lead to another directory are
        // refused before anything is read.
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
            Fail(where, "invalid template name '" + name + "'");
        std::string error;
        auto text = Resources::ReadText(SceneReader::TemplatePath(name), &error);
        if (!text) Fail(where, "template '" + name + "': " + error);
        Json parsed;
        try {
            parsed = Json::parse(text->begin(), text->end());
        } catch (const Json::parse_error& e) {
            Fail(where, "template '" + name + "': invalid JSON: " + e.what());
        }
        if (!parsed.is_object()) Fail(where, "template '" + name + "': expected an object, got " + Shown(parsed));
        return cache.emplace(name, std::move(parsed)).first->second;
    }

    // Creates a component, or with merge reuses the one the template made, then applies the keys
    // given. Fields that are not mentioned keep the value from the template or the constructor.
    void ReadComponent(const Json& j, GameObject& object, const std::string& objectWhere, bool merge) {
        if (!j.is_object()) Fail(objectWhere, "component: expected an object, got " + Shown(j));
        if (!j.contains("type") || !j["type"].is_string()) Fail(objectWhere, "component without a \"type\" string");
        const std::string typeName = j["type"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (!type) Fail(objectWhere, "unknown component type '" + typeName + "'");
        const std::string where = objectWhere + ", component '" + typeName + "'";

        Component* existing = nullptr;
        // Compares exact types, so a component of a derived class is not taken for its base. If
        // several match, the last one is used.
        if (merge)
            for (auto& c : object.components_)
                if (std::type_index(typeid(*c)) == type->type) existing = c.get();
        if (!existing) {
            std::unique_ptr<Component> created;
            try {
                created = type->create();
            } catch (const std::exception& e) {
                Fail(where, std::string("could not be created: ") + e.what());
            }
            existing = created.get();
            object.Attach(std::move(created));  // not activated yet: nothing is called
        }
        Component& component = *existing;

        for (const auto& [key, value] : j.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean()) Fail(where, "\"enabled\": expected bool, got " + Shown(value));
                // Written directly, so no enable or disable callback runs during the read.
                component.enabled_ = value.get<bool>();
            } else if (key == "fields") {
                if (!value.is_object()) Fail(where, "\"fields\": expected object, got " + Shown(value));
                for (const auto& [fieldName, fieldValue] : value.items()) {
                    const FieldInfo* field = type->FindField(fieldName);
                    if (!field) Fail(where, "unknown field '" + fieldName + "'");
                    ReadField(component, *field, fieldValue, where + ", field '" + fieldName + "'");
                }
            } else {
                Fail(where, "unknown key '" + key + "'");
            }
        }
    }

    static bool IsReference(FieldKind kind) { return kind == FieldKind::Object || kind == FieldKind::Component; }

    // Converts and sets a plain field at once. For a reference only the JSON types are checked
    // here, since the named object may come later in the file.
    void ReadField(Component& component, const FieldInfo& field, const Json& value, const std::string& where) {
        if (IsReference(field.type.kind)) {
            // The innermost scope is copied because the stack will have been popped by the time
            // references are resolved. An instance's own fields are read after that pop, so they
            // get the surrounding scope and not the template's.
            PendingReference ref{&component,
                                 &field,
                                 {},
                                 where,
                                 scope_.empty() ? nullptr : scope_.back().first,
                                 scope_.empty() ? std::string() : scope_.back().second};
            auto name = [&](const Json& v, const std::string& at) -> std::optional<std::string> {
                if (v.is_null()) return std::nullopt;
                if (!v.is_string()) Fail(at, "expected the name of an object, got " + Shown(v));
                return v.get<std::string>();
            };
            if (field.type.list) {
                if (!value.is_array()) Fail(where, "expected " + KindName(field.type) + ", got " + Shown(value));
                for (std::size_t i = 0; i < value.size(); ++i)
                    ref.names.push_back(name(value[i], where + "[" + std::to_string(i) + "]"));
            } else {
                ref.names.push_back(name(value, where));
            }
            references_.push_back(std::move(ref));
            return;
        }
        FieldValue converted = field.type.list ? List(field.type, value, where) : Scalar(field.type, value, where);
        Apply(component, field, converted, where);
    }

    // Turns an exception from a field's setter into a read error that names the field, so a
    // refused value fails the whole read.
    void Apply(Component& component, const FieldInfo& field, const FieldValue& value, const std::string& where) {
        try {
            field.set(component, value);
        } catch (const std::exception& e) {
            Fail(where, std::string("refused: ") + e.what());
        }
    }

    // Converts one JSON value to the variant alternative that belongs to the field's kind, with no
    // conversion between kinds: a number is not accepted for a bool, nor a string for a number.
    FieldValue Scalar(const FieldType& type, const Json& v, const std::string& where) {
        // Does not return, because Fail throws; the checks below rely on this and go straight on
        // to use the value.
        auto wrong = [&]() -> FieldValue {
            Fail(where, "expected " + std::string(FieldKindName(type.kind)) + ", got " + Shown(v));
        };
        auto number = [&](double low, double high) -> double {
            if (!v.is_number()) wrong();
            double d = v.get<double>();
            if (!std::isfinite(d) || d < low || d > high) wrong();
            return d;
        };
        auto integer = [&](std::int64_t low, std::int64_t high) -> std::int64_t {
            if (!v.is_number_integer()) wrong();
            // Checked before the signed conversion, in which 9223372036854775808 would turn
            // negative and be reported by its wrong value's range. The cast needs high to be
            // non-negative, as it is in both calls.
            if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) wrong();
            std::int64_t i = v.get<std::int64_t>();
            if (i < low || i > high) wrong();
            return i;
        };
        // max must not exceed 3, the size of the array below. Coordinates that are not given stay
        // 0.
        auto coordinates = [&](std::size_t min, std::size_t max) {
            if (!v.is_array() || v.size() < min || v.size() > max) wrong();
            float c[3] = {0, 0, 0};
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) wrong();
                c[i] = v[i].get<float>();
            }
            return Vector3{c[0], c[1], c[2]};
        };
        constexpr double kFloatMax = std::numeric_limits<float>::max();
        constexpr double kDoubleMax = std::numeric_limits<double>::max();
        switch (type.kind) {
            case FieldKind::Bool:
                if (!v.is_boolean()) wrong();
                return v.get<bool>();
            case FieldKind::Int:
                return static_cast<std::int32_t>(
                    integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            case FieldKind::Int64:
                return integer(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
            case FieldKind::Float:
                // The range is checked as a double, so 1e39 is refused instead of overflowing in
                // the narrowing.
                return static_cast<float>(number(-kFloatMax, kFloatMax));
            case FieldKind::Double:
                return number(-kDoubleMax, kDoubleMax);
            case FieldKind::String:
                if (!v.is_string()) wrong();
                return v.get<std::string>();
            case FieldKind::Vector2:
                return coordinates(2, 2).XY();
            case FieldKind::Vector3:
                // Two numbers are enough: [1, 2] gives (1, 2, 0).
                return coordinates(2, 3);
            case FieldKind::Object:
            case FieldKind::Component:
                break;
        }
        Fail(where, "expected " + std::string(FieldKindName(type.kind)) + ", got " + Shown(v));
    }

    // Reads each element as a scalar and puts its index in the error place, as in "[2]". E must be
    // the type Scalar returns for this kind, or std::get throws.
    template <class E>
    std::vector<E> Elements(const FieldType& type, const Json& v, const std::string& where) {
        std::vector<E> out;
        out.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            out.push_back(std::get<E>(Scalar({type.kind}, v[i], where + "[" + std::to_string(i) + "]")));
        return out;
    }

    // Picks the vector type from the kind and not from the elements, so an empty array still gives
    // a list of the right type. Lists of references never get here; ReadField queues them.
    FieldValue List(const FieldType& type, const Json& v, const std::string& where) {
        if (!v.is_array()) Fail(where, "expected " + KindName(type) + ", got " + Shown(v));
        switch (type.kind) {
            case FieldKind::Int:
                return Elements<std::int32_t>(type, v, where);
            case FieldKind::Int64:
                return Elements<std::int64_t>(type, v, where);
            case FieldKind::Float:
                return Elements<float>(type, v, where);
            case FieldKind::Double:
                return Elements<double>(type, v, where);
            case FieldKind::String:
                return Elements<std::string>(type, v, where);
            case FieldKind::Vector2:
                return Elements<Vector2>(type, v, where);
            case FieldKind::Vector3:
                return Elements<Vector3>(type, v, where);
            default:
                break;
        }
        Fail(where, "lists of " + std::string(FieldKindName(type.kind)) + " are not supported");
    }

    // Visits a parent before its children and siblings in order, which decides the object that a
    // duplicated name refers to.
    void IndexNames(GameObject& object, std::unordered_map<std::string, GameObject*>& byName) {
        byName.emplace(object.name_, &object);  // keeps the first of each name
        for (auto& child : object.children_) IndexNames(*child, byName);
    }

    static GameObject* FindInScope(GameObject& root, const std::string& name) {
        if (root.name_ == name) return &root;
        for (auto& child : root.children_)
            if (GameObject* found = FindInScope(*child, name)) return found;
        return nullptr;
    }

    // Must run after the last object is built. The name index is made only when some field needs
    // it.
    void ResolveReferences(Scene& scene) {
        if (references_.empty()) return;
        std::unordered_map<std::string, GameObject*> byName;
        for (auto& root : scene.roots_) IndexNames(*root, byName);
        // Runs in queue order, so an instance's reference is set after the template's and wins.
        // The template's own name is still looked up and must exist.
        for (const auto& ref : references_) {
            const FieldType& type = ref.field->type;
            std::vector<GameObject*> objects;
            std::vector<Component*> components;
            for (std::size_t i = 0; i < ref.names.size(); ++i) {
                std::string at = type.list ? ref.where + "[" + std::to_string(i) + "]" : ref.where;
                GameObject* object = nullptr;
                Component* component = nullptr;
                if (ref.names[i]) {
                    // The template's root name comes first, then the objects below that root, and
                    // only then the whole scene. Two instances of one template thus each refer to
                    // their own parts.
                    if (ref.scope)
                        object = *ref.names[i] == ref.scopeName ? ref.scope : FindInScope(*ref.scope, *ref.names[i]);
                    if (!object) {
                        auto it = byName.find(*ref.names[i]);
                        if (it == byName.end()) Fail(at, "no object named '" + *ref.names[i] + "' in the scene");
                        object = it->second;
                    }
                    if (type.kind == FieldKind::Component) {
                        // The object was found by name alone, so it may lack the component the
                        // field needs; that is an error, not a null reference.
                        component = type.findComponent(*object);
                        if (!component) Fail(at, "object '" + *ref.names[i] + "' has no component of the field's type");
                    }
                }
                // Both lists grow together, with null for a null name, so list positions match the
                // JSON.
                objects.push_back(object);
                components.push_back(component);
            }
            FieldValue value;
            // front() has an element here because ReadField queues exactly one name for a field
            // that is not a list.
            if (type.kind == FieldKind::Object)
                value = type.list ? FieldValue(objects) : FieldValue(objects.front());
            else
                value = type.list ? FieldValue(components) : FieldValue(components.front());
            Apply(*ref.component, *ref.field, value, ref.where);
        }
    }

    // Shared by all readers and kept until the process ends, so a template file changed after its
    // first use is not read again.
    static std::unordered_map<std::string, Json>& TemplateCache() {
        static std::unordered_map<std::string, Json> cache;
        return cache;
    }

    const std::string& source_;
    std::vector<PendingReference> references_;
    // Names of the templates being expanded, outermost first.
    std::vector<std::string> expanding_;
    // Root object and original root name for each template being expanded; the innermost is last.
    std::vector<std::pair<GameObject*, std::string>> scope_;
};

std::string SceneReader::TemplatePath(const std::string& templateName) {
    return "templates/objects/" + templateName + ".json";
}

// Returns a pointer that the parent or the active scene owns, or null with the error set. On
// failure the live scenes are untouched, since nothing is linked to them before the build has
// succeeded.
GameObject* SceneReader::Instantiate(const std::string& templateName, Vector3 position, std::string& error,
                                     GameObject* parent) {
    // Built in a scratch scene, so that its references resolve inside the template alone.
    const std::string source = Resources::ContentRoot() + "/" + TemplatePath(templateName);
    Scene scratch(templateName);
    try {
        Reader reader(source);
        // A minimal description that only names the template, so the normal object path does all
        // the work. The new object takes the template's file name, not the "name" inside it.
        Json description = {{"name", templateName}, {"template", templateName}};
        reader.ReadObjectInto(description, scratch);
    } catch (const ReadError& e) {
        error = e.message;
        return nullptr;
    } catch (const std::exception& e) {
        error = source + ": " + e.what();
        return nullptr;
    }
    // The build added exactly one root. Moving it out leaves a null entry, which is cleared before
    // the scratch scene is destroyed.
    std::unique_ptr<GameObject> owned = std::move(scratch.roots_.front());
    scratch.roots_.clear();
    GameObject& object = *owned;
    if (parent) {
        object.parent_ = parent;
        // Every object in the subtree still points to the scratch scene, which ends with this
        // function.
        object.SetSceneRecursive(parent->scene_);
        parent->children_.push_back(std::move(owned));
    } else {
        Scene& active = SceneManager::ActiveScene();
        object.SetSceneRecursive(&active);
        active.roots_.push_back(std::move(owned));
    }
    object.SetPosition(position);
    // Comes last, so that code run by the activation finds the object with its final scene, parent
    // and position.
    object.RefreshActive();
    return &object;
}

std::unique_ptr<Scene> SceneReader::Read(const std::string& sceneName, std::string_view json, const std::string& source,
                                         std::string& error) {
    try {
        return Reader(source).Read(sceneName, json);
    } catch (const ReadError& e) {
        error = e.message;
    } catch (const std::exception& e) {
        // Exceptions from elsewhere lack the source that ReadError messages carry, so it is added
        // here.
        error = source + ": " + e.what();
    }
    return nullptr;
}

}  // namespace engine
