#pragma once
// Named methods per type, in registration order: the hook points of the game (every
// method whose name starts with a prefix), calls by name (drag-and-drop receivers) and
// the delayed and repeated calls of components.
//
//   MethodRegistry::Register<Player>()
//       .Method("OnDeath_Quests", &Player::OnDeath_Quests)
//       .Method("Initialize_Guilds", &Player::InitializeGuilds);  // static: object ignored
//
// Register types in declaration order of their methods; the prefix lists keep that order.
// Registering a name again replaces that method in place. Registration and calls happen
// on the main thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/reflect/MethodInfo.hpp"

namespace engine {

namespace method_detail {

template <class... P>
struct TypeList {};

template <class F>
struct Traits;
template <class C, class R, class... P>
struct Traits<R (C::*)(P...)> {
    using Class = C;
    using Params = TypeList<P...>;
    static constexpr bool isStatic = false;
};
template <class C, class R, class... P>
struct Traits<R (C::*)(P...) const> : Traits<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct Traits<R (C::*)(P...) noexcept> : Traits<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct Traits<R (C::*)(P...) const noexcept> : Traits<R (C::*)(P...)> {};
template <class R, class... P>
struct Traits<R (*)(P...)> {
    using Class = void;
    using Params = TypeList<P...>;
    static constexpr bool isStatic = true;
};
template <class R, class... P>
struct Traits<R (*)(P...) noexcept> : Traits<R (*)(P...)> {};

template <class P>
std::remove_cvref_t<P>& ArgAs(const MethodArgument& arg) {
    static_assert(!std::is_rvalue_reference_v<P>,
                  "methods called by name take arguments by value or by lvalue reference");
    return *static_cast<std::remove_cvref_t<P>*>(arg.value);
}

template <class P>
MethodInfo::Parameter Describe() {
    using Bare = std::remove_cvref_t<P>;
    return {&typeid(Bare), std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>};
}

template <class A>
MethodArgument Argument(A&& arg) {
    using Bare = std::remove_cvref_t<A>;
    return {const_cast<void*>(static_cast<const void*>(std::addressof(arg))), &typeid(Bare),
            std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>};
}

template <class T, class F, class... P>
MethodInfo MakeMethod(std::string name, F fn, TypeList<P...>) {
    std::vector<MethodInfo::Parameter> params{Describe<P>()...};
    constexpr bool isStatic = Traits<F>::isStatic;
    MethodInfo::Invoker invoker = [fn](void* object, const MethodArgument* args) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            if constexpr (isStatic) {
                (void)object;
                fn(ArgAs<P>(args[I])...);
            } else {
                using C = typename Traits<F>::Class;
                C* self = static_cast<T*>(object);
                (self->*fn)(ArgAs<P>(args[I])...);
            }
        }
        (std::index_sequence_for<P...>{});
    };
    return MethodInfo(std::move(name), isStatic, std::move(params), std::move(invoker));
}

}  // namespace method_detail

class MethodRegistry {
public:
    template <class T>
    class Builder {
    public:
        // A member function of T (or of a base of T), or a static/free function.
        template <class F>
        Builder& Method(std::string name, F fn) {
            using Tr = method_detail::Traits<F>;
            if constexpr (!Tr::isStatic)
                static_assert(std::is_base_of_v<typename Tr::Class, T>, "method of another type");
            MethodRegistry::Add(typeid(T), method_detail::MakeMethod<T>(std::move(name), fn, typename Tr::Params{}));
            return *this;
        }
        // Appends the methods registered for Base so far, called through T.
        template <class Base>
        Builder& Inherit() {
            static_assert(std::is_base_of_v<Base, T>);
            MethodRegistry::Inherit(typeid(T), typeid(Base), [](void* derived) -> void* {
                return static_cast<Base*>(static_cast<T*>(derived));
            });
            return *this;
        }
    };

    template <class T>
    static Builder<T> Register() {
        return {};
    }

    // The first method of `type` named `name`, or none.
    static const MethodInfo* Find(std::type_index type, std::string_view name);

    // Every method of `type` whose name starts with `prefix`, in registration order. The list
    // is built on the first request for that pair and kept; later registrations extend it.
    static const std::vector<const MethodInfo*>& GetMethodsByPrefix(std::type_index type, std::string_view prefix);

    // Calls the method `name` of the object's dynamic type (or, when that type has no
    // methods registered, of T). False when there is no such method; a MethodCallError when
    // the arguments do not fit it; the method's own exceptions pass through.
    template <class T, class... A>
    static bool InvokeByName(T& object, std::string_view name, A&&... args) {
        auto [method, self] = Resolve(object, name);
        if (!method) return false;
        std::array<MethodArgument, sizeof...(A)> list{method_detail::Argument(std::forward<A>(args))...};
        method->Call(self, list);
        return true;
    }

    // Calls every method of T whose name starts with `prefix`, in registration order, each
    // with the same arguments. `object` may be null when all of them are static. The first
    // method that throws stops the rest, and its exception reaches the caller.
    template <class T, class... A>
    static void InvokeMany(T* object, std::string_view prefix, A&&... args) {
        // The list of the prefix asked for last with these types, kept while the registry
        // is unchanged: a hook run for every creature in every frame costs no look-up.
        struct Cached {
            std::uint64_t changes = 0;
            std::string prefix;
            const std::vector<const MethodInfo*>* methods = nullptr;
        };
        thread_local Cached cached;
        if (!cached.methods || cached.changes != Changes() || cached.prefix != prefix) {
            cached.methods = &GetMethodsByPrefix(typeid(T), prefix);
            cached.prefix.assign(prefix);
            cached.changes = Changes();
        }
        const auto& methods = *cached.methods;
        if (methods.empty()) return;
        std::array<MethodArgument, sizeof...(A)> list{method_detail::Argument(std::forward<A>(args))...};
        void* self = const_cast<void*>(static_cast<const void*>(object));
        for (const MethodInfo* method : methods) method->Call(self, list);
    }

    // Forgets the methods of one type (tests re-register their probes).
    static void Clear(std::type_index type);
    // Counts the registrations and forgettings so far: a list from GetMethodsByPrefix stays
    // the type's list while the count is unchanged.
    static std::uint64_t Changes();

private:
    template <class T>
    static std::pair<const MethodInfo*, void*> Resolve(T& object, std::string_view name) {
        if constexpr (std::is_polymorphic_v<T>) {
            if (HasType(typeid(object))) return {Find(typeid(object), name), dynamic_cast<void*>(&object)};
        }
        return {Find(typeid(T), name), const_cast<void*>(static_cast<const void*>(&object))};
    }

    static bool HasType(std::type_index type);
    static void Add(std::type_index type, MethodInfo method);
    static void Inherit(std::type_index derived, std::type_index base, void* (*upcast)(void*));
};

}  // namespace engine
