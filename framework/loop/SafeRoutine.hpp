#pragma once
// Routines that capture an error instead of dying. A safe routine runs a wrapped routine
// inside an error guard: an exception ends it and is kept in Exception(); Value() raises it
// again. The wrapped routine reports its result through the SafeRoutine it is given.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Component.hpp"
#include "engine/routines/Routine.hpp"

namespace zarvo {

template <class T = std::string>
class SafeRoutine {
public:
    // The result; raises the captured error when there is one.
    const T& Value() const {
        if (exception_) std::rethrow_exception(exception_);
        return value_;
    }
    std::exception_ptr Exception() const { return exception_; }
    bool IsDone() const { return done_; }
    engine::RoutineHandle Handle() const { return handle_; }

    // Called by the wrapped routine to hand over its result.
    void SetResult(T value) { value_ = std::move(value); }

private:
    template <class>
    friend class SafeRoutineWrapper;
    friend class SafeRoutineExt;

    T value_{};
    std::exception_ptr exception_;
    bool done_ = false;
    engine::RoutineHandle handle_;
};

class SafeRoutineExt {
public:
    // Starts `make(safe)` on `owner` inside an error guard and returns its SafeRoutine.
    template <class T = std::string>
    static std::shared_ptr<SafeRoutine<T>> StartSafeRoutine(engine::Component& owner,
                                                            std::function<engine::Routine(SafeRoutine<T>&)> make) {
        auto safe = std::make_shared<SafeRoutine<T>>();
        safe->handle_ = owner.StartRoutine(Guard(safe, make(*safe)));
        return safe;
    }
    // The same for a routine that reports no result.
    static std::shared_ptr<SafeRoutine<std::string>> StartSafeRoutine(engine::Component& owner,
                                                                      engine::Routine routine) {
        auto safe = std::make_shared<SafeRoutine<std::string>>();
        safe->handle_ = owner.StartRoutine(Guard(safe, std::move(routine)));
        return safe;
    }

    // A routine that runs `routine` safely to its end and then raises its captured error,
    // if any, in the routine that awaits it.
    static engine::Routine WaitOrException(engine::Routine routine) {
        auto safe = std::make_shared<SafeRoutine<std::string>>();
        co_await Guard(safe, std::move(routine));
        if (safe->exception_) std::rethrow_exception(safe->exception_);
    }

    SafeRoutineExt() = delete;

private:
    template <class T>
    static engine::Routine Guard(std::shared_ptr<SafeRoutine<T>> safe, engine::Routine routine) {
        try {
            co_await std::move(routine);
        } catch (...) {
            safe->exception_ = std::current_exception();
        }
        safe->done_ = true;
    }
};

}  // namespace zarvo
