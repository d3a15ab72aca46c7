#pragma once
// The values that scene files can give to component fields, and their kinds.
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"

namespace engine {

class Component;
class GameObject;

enum class FieldKind { Bool, Int, Int64, Float, Double, String, Vector2, Vector3, Object, Component };

// A field's kind, whether it is a list of that kind, and for component references how to
// find the referenced component on an object.
struct FieldType {
    FieldKind kind;
    bool list = false;
    Component* (*findComponent)(GameObject&) = nullptr;
};

using FieldValue = std::variant<bool, std::int32_t, std::int64_t, float, double, std::string, Vector2, Vector3,
                                GameObject*, Component*, std::vector<std::int32_t>, std::vector<std::int64_t>,
                                std::vector<float>, std::vector<double>, std::vector<std::string>, std::vector<Vector2>,
                                std::vector<Vector3>, std::vector<GameObject*>, std::vector<Component*>>;

// "int", "list of string", ... for messages.
const char* FieldKindName(FieldKind kind);

}  // namespace engine
