/*
 * Turns a caught exception into optional text, then joins that text to a context with the
 * wording's connecting words.
 */
#include "engine/base/Guarded.hpp"

namespace engine {

Failure Failure::Current() noexcept { return Of(std::current_exception()); }

Failure Failure::Of(const std::exception_ptr& error) noexcept {
    // A null pointer throws nothing below and also leaves `what` empty.
    Failure failure;
    try {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            // Copying the text may itself throw; the outer catch keeps that inside this noexcept
            // function.
            failure.what.emplace(e.what());
        } catch (...) {}
    } catch (...) {  // no memory for the text: reported as unknown
        failure.what.reset();
    }
    return failure;
}

std::string FailureLine(std::string_view context, const Failure& failure, GuardWording wording) {
    std::string line(context);
    if (failure.what) {
        line += wording.beforeWhat;
        line += *failure.what;
    } else {
        line += wording.unknown;
    }
    return line;
}

}  // namespace engine
