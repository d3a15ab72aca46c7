#pragma once
// Component types by name, each with a factory and a table of the fields that a scene file
// may set. Registration reads like the class it describes:
//
//   ComponentRegistry::Register<Heartbeat>("Heartbeat")
//       .Field("interval", &Heartbeat::interval)
//       .Field("message", &Heartbeat::message)
//       .Field<int>("level", [](Heartbeat& h, int v) { h.level = LogLevel(v); });
//
// Member fields may be bool, int32, int64, float, double, std::string, Vector2, Vector3,
// GameObject*, a pointer to a component type, or a std::vector of any of these but bool.
// In a scene file an object or component reference is the referenced object's name.
// Registering a name again replaces that type's entry. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/reflect/FieldValue.hpp"

namespace engine {

struct FieldInfo {
    std::string name;
    FieldType type;
    std::function<void(Component&, const FieldValue&)> set;
};

struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;

    const FieldInfo* FindField(std::string_view fieldName) const;
};

namespace field_detail {

template <class M>
struct Traits {
    static constexpr bool supported = false;
};
template <class M, FieldKind K>
struct Scalar {
    static constexpr bool supported = true;
    using Stored = M;
    static FieldType Type() { return {K, false}; }
    static M From(const FieldValue& v) { return std::get<M>(v); }
};
template <>
struct Traits<bool> : Scalar<bool, FieldKind::Bool> {};
template <>
struct Traits<std::int32_t> : Scalar<std::int32_t, FieldKind::Int> {};
template <>
struct Traits<std::int64_t> : Scalar<std::int64_t, FieldKind::Int64> {};
template <>
struct Traits<float> : Scalar<float, FieldKind::Float> {};
template <>
struct Traits<double> : Scalar<double, FieldKind::Double> {};
template <>
struct Traits<std::string> : Scalar<std::string, FieldKind::String> {};
template <>
struct Traits<Vector2> : Scalar<Vector2, FieldKind::Vector2> {};
template <>
struct Traits<Vector3> : Scalar<Vector3, FieldKind::Vector3> {};
template <>
struct Traits<GameObject*> : Scalar<GameObject*, FieldKind::Object> {};

template <class U>
requires std::is_base_of_v<Component, U>
struct Traits<U*> {
    static constexpr bool supported = true;
    static Component* Find(GameObject& object) { return object.GetComponent<U>(); }
    static FieldType Type() { return {FieldKind::Component, false, &Find}; }
    static U* From(const FieldValue& v) { return static_cast<U*>(std::get<Component*>(v)); }
};

template <class E>
requires(Traits<E>::supported && !std::is_same_v<E, bool>) struct Traits<std::vector<E>> {
    static constexpr bool supported = true;
    static FieldType Type() {
        FieldType t = Traits<E>::Type();
        t.list = true;
        return t;
    }
    static std::vector<E> From(const FieldValue& v) {
        if constexpr (std::is_pointer_v<E> && std::is_base_of_v<Component, std::remove_pointer_t<E>>) {
            std::vector<E> out;
            for (Component* c : std::get<std::vector<Component*>>(v)) out.push_back(static_cast<E>(c));
            return out;
        } else {
            return std::get<std::vector<E>>(v);
        }
    }
};

}  // namespace field_detail

class ComponentRegistry {
public:
    template <class T>
    class Builder {
    public:
        explicit Builder(ComponentType& type) : type_(&type) {}

        // A member field (of T or of a base of T) set directly from the scene's value.
        template <class M, class B>
        requires std::is_base_of_v<B, T> Builder& Field(std::string name, M B::*member) {
            using Tr = field_detail::Traits<M>;
            static_assert(Tr::supported, "unsupported field type");
            Add(std::move(name), Tr::Type(),
                [member](Component& c, const FieldValue& v) { static_cast<T&>(c).*member = Tr::From(v); });
            return *this;
        }
        // A field of kind V whose value goes through a setter (enumerations, checked values).
        template <class V, class F>
        Builder& Field(std::string name, F setter) {
            using Tr = field_detail::Traits<V>;
            static_assert(Tr::supported, "unsupported field type");
            Add(std::move(name), Tr::Type(),
                [setter](Component& c, const FieldValue& v) { setter(static_cast<T&>(c), Tr::From(v)); });
            return *this;
        }

    private:
        void Add(std::string name, FieldType type, std::function<void(Component&, const FieldValue&)> set) {
            for (auto& f : type_->fields) {
                if (f.name == name) {
                    f = {std::move(name), type, std::move(set)};
                    return;
                }
            }
            type_->fields.push_back({std::move(name), type, std::move(set)});
        }
        ComponentType* type_;
    };

    // Registers T (default-constructible) under `name`. A name already taken by another type
    // is a std::logic_error.
    template <class T>
    static Builder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
        return Builder<T>(Add(std::move(name), typeid(T), [] { return std::unique_ptr<Component>(new T()); }));
    }

    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);

private:
    static ComponentType& Add(std::string name, std::type_index type,
                              std::function<std::unique_ptr<Component>()> create);
};

}  // namespace engine
