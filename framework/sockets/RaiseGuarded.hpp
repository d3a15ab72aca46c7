#pragma once
// Raises an event from a socket's frame step so that a failing handler cannot leave the
// socket half-way through its work: the failure is logged and the step goes on (the
// handlers after the failing one miss this raise).
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/Event.hpp"
#include "framework/logging/LogGuarded.hpp"

namespace zarvo {

// Runs `raise`, logging what it throws.
template <typename Raise>
void RunGuarded(std::string_view what, Raise&& raise) {
    LogGuarded([what] { return "A " + std::string(what) + " handler failed"; }, std::forward<Raise>(raise), {": ", ""});
}

template <typename... Args>
void RaiseGuarded(std::string_view what, const engine::Event<Args...>& event, const Args&... args) {
    RunGuarded(what, [&] { event.Invoke(args...); });
}

}  // namespace zarvo
