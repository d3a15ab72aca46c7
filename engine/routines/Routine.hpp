#pragma once
// Routines: work that waits and resumes on later frames, written as C++20 coroutines.
//
//   engine::Routine Regenerate() {
//       for (;;) {
//           co_await engine::WaitSeconds{1};
//           ++health;
//       }
//   }
//   ...
//   StartRoutine(Regenerate());
//
// A routine runs at once up to its first wait. It may await another routine, which then
// runs inside it (and is stopped with it); an exception thrown by the inner routine comes
// out of that co_await. Stopping a routine destroys its frame, so its locals are destroyed.
//
// Never make a lambda with captures a routine: the captures live in the lambda object, not
// in the routine's frame. Pass what it needs as parameters by value: those are copied into
// the frame, while references still point at the caller's objects.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

// Names a started routine; an empty handle names none.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;  // set when started, passed to awaited routines
        std::uint64_t rootId = 0;               // the started routine that this one runs inside
        std::coroutine_handle<> continuation;   // the awaiting routine, none for a started one
        std::exception_ptr error;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct ToAwaiter {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle self) noexcept {
                    auto next = self.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ToAwaiter{};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it inside the awaiting one until it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        auto& inner = handle_.promise();
        inner.scheduler = parent.promise().scheduler;
        inner.rootId = parent.promise().rootId;
        inner.continuation = parent;
        return handle_;
    }
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Resumes once `seconds` of game time (scaled) have passed, at the earliest on the next frame.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle self) const;
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of unscaled time have passed, at the earliest on the next frame.
struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle self) const;
    void await_resume() const noexcept {}
};

// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle self) const;
    void await_resume() const noexcept {}
};

// Goes on at once when the predicate already holds, else tests it once per frame and resumes
// on the first frame it holds. An exception from the predicate comes out of the co_await.
struct WaitUntil {
    std::function<bool()> predicate;
    std::exception_ptr error = nullptr;

    bool await_ready() { return Poll(); }
    void await_suspend(Routine::Handle self);
    void await_resume() const {
        if (error) std::rethrow_exception(error);
    }
    // True when the wait is over (the predicate holds or threw).
    bool Poll() noexcept {
        try {
            return predicate();
        } catch (...) {
            error = std::current_exception();
            return true;
        }
    }
};

}  // namespace engine
