#pragma once
// Calls that must not let an exception through (a frame step, a handler of outside code,
// an I/O thread's run): what the call throws is caught and either handed back as text
// (Catching) or logged as one line and swallowed (Guarded), and the caller carries on.
//
// Guarded's line is the context, then the wording's `beforeWhat` and the exception's
// what() — or, for a thrown value that is no std::exception, the context and the
// wording's `unknown`. The context is a text or a callable that makes it; a callable
// runs only on failure, so a guarded call in a hot loop builds no text.
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

struct GuardWording {
    std::string_view beforeWhat;
    std::string_view unknown;
};
// "context: why" / "context: unknown error".
inline constexpr GuardWording kFailedWording{": ", ": unknown error"};
// "why" / "unknown error" (with an empty context).
inline constexpr GuardWording kBareWording{"", "unknown error"};
// "context threw: why" / "context threw an unknown exception".
inline constexpr GuardWording kThrewWording{" threw: ", " threw an unknown exception"};

// What was thrown: the what() text of a std::exception, none for any other value.
struct Failure {
    std::optional<std::string> what;

    std::string Text(std::string_view unknown = "unknown error") const { return what ? *what : std::string(unknown); }
    // The exception being handled; call inside a catch block only.
    static Failure Current() noexcept;
    static Failure Of(const std::exception_ptr& error) noexcept;
};

// Calls `call`; none when it returned, else what it threw.
template <class Call>
std::optional<Failure> Catching(Call&& call) {
    try {
        std::forward<Call>(call)();
        return std::nullopt;
    } catch (...) {
        return Failure::Current();
    }
}

// The failure line (see above).
std::string FailureLine(std::string_view context, const Failure& failure, GuardWording wording);

// Calls `call` and returns true; when it throws, hands the failure line to `log` (a
// callable taking a std::string_view) and returns false. Logging never fails the caller.
template <class Log, class Context, class Call>
bool Guarded(Log&& log, const Context& context, Call&& call, GuardWording wording = kFailedWording) {
    const auto failure = Catching(std::forward<Call>(call));
    if (!failure) return true;
    try {
        if constexpr (std::is_invocable_v<const Context&>) {
            log(FailureLine(context(), *failure, wording));
        } else {
            log(FailureLine(context, *failure, wording));
        }
    } catch (...) {}
    return false;
}

}  // namespace engine
