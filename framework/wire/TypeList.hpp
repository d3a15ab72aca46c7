#pragma once
// A list of types, declared once, from which code that must cover every member (tests,
// fuzz targets, registrations) takes its cases.
#include <cstddef>

namespace zarvo {

template <typename... Ts>
struct TypeList {
    static constexpr std::size_t Size = sizeof...(Ts);
};

// Calls `f.template operator()<T>()` for each type of the list, in order.
template <typename... Ts, typename F>
void ForEachType(TypeList<Ts...>, F&& f) {
    (f.template operator()<Ts>(), ...);
}

}  // namespace zarvo
