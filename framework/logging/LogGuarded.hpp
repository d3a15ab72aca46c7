#pragma once
// engine::Guarded with the failure line logged as an error of the framework's log.
#include <string_view>
#include <utility>

#include "engine/base/Guarded.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {

template <class Context, class Call>
bool LogGuarded(const Context& context, Call&& call, engine::GuardWording wording = engine::kFailedWording) {
    return engine::Guarded([](std::string_view line) { Logs::Error(line); }, context, std::forward<Call>(call),
                           wording);
}

}  // namespace zarvo
