#pragma once
// Copies of a widget subtree in its current state, the way lists and pools turn one
// template object of a scene into many rows. The copy has the original's name, tag,
// layer, active flags, local transform and children, and a copy of each component whose
// type has a copier: the toolkit's own widgets are built in, and other layers register
// their row components (Register). Listeners are not copied; references to objects and
// components inside the copied subtree point to their copies (Remap), others stay. A
// component type without a copier is left out, with one warning per type.
//
// The copy is built inactive and takes the original's active flag last, so its components
// wake with every field set. Main thread only.
#include <functional>
#include <map>
#include <typeindex>

#include "engine/core/GameObject.hpp"

namespace engine {

class WidgetCopy {
public:
    // Original objects of the subtree being copied to their copies.
    class Remap {
    public:
        GameObject* operator()(GameObject* original) const {
            auto it = objects_.find(original);
            return it == objects_.end() ? original : it->second;
        }
        template <class C>
        C* operator()(C* original) const {
            if (original == nullptr) return nullptr;
            GameObject* copy = (*this)(&original->Owner());
            return copy == &original->Owner() ? original : copy->template GetComponent<C>();
        }

    private:
        friend class WidgetCopy;
        std::map<const GameObject*, GameObject*> objects_;
    };

    template <class T>
    using Copier = std::function<void(const T& from, T& to, const Remap& remap)>;

    // The copier of component type T (replacing an earlier one).
    template <class T>
    static void Register(Copier<T> copy) {
        Copiers()[std::type_index(typeid(T))] = [copy = std::move(copy)](const Component& from, GameObject& to,
                                                                         const Remap& remap) {
            T& made = to.AddComponent<T>();
            copy(static_cast<const T&>(from), made, remap);
        };
    }

    // A copy of `original` as the last child of `parent` (a root of the active scene when null).
    static GameObject& Copy(const GameObject& original, GameObject* parent);

private:
    using AnyCopier = std::function<void(const Component&, GameObject&, const Remap&)>;
    static std::map<std::type_index, AnyCopier>& Copiers();
};

}  // namespace engine
