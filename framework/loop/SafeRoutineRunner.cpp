/*
 * Creates the two runner components on demand and starts wrapped routines on them.
 * WaitAndCatchException picks a runner and starts CatchAndReport there, which awaits the routine
 * and turns its exception into an argument for the callback. The two file-level pointers are
 * shared state: the getters fill them and OnDestroy clears them, so the next request builds a new
 * runner.
 */
#include "framework/loop/SafeRoutineRunner.hpp"

#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"

namespace zarvo {
namespace {

SafeRoutineRunner* runner = nullptr;
SafeRoutineRunner* permanentRunner = nullptr;

SafeRoutineRunner& Make(const char* name, bool permanent) {
    auto& object = engine::GameObject::Create(name);
    if (permanent) engine::SceneManager::DontDestroyOnLoad(object);
    return object.AddComponent<SafeRoutineRunner>();
}

// Runs the routine to its end and reports its error, or none, to the callback.
engine::Routine CatchAndReport(engine::Routine routine, SafeRoutineRunner::InvokeCallbackHandler callback) {
    std::exception_ptr error;
    try {
        co_await std::move(routine);
    } catch (...) {
        error = std::current_exception();
    }
    // Stands after the try block, so an exception thrown by the callback is not captured here; on
    // success the pointer passed is null.
    if (callback) callback(error);
}

}  // namespace

SafeRoutineRunner& SafeRoutineRunner::Runner() {
    if (!runner) runner = &Make("SafeRoutineRunner", false);
    return *runner;
}

SafeRoutineRunner& SafeRoutineRunner::PermanentRunner() {
    if (!permanentRunner) permanentRunner = &Make("SafeRoutineRunner (permanent)", true);
    return *permanentRunner;
}

void SafeRoutineRunner::WaitAndCatchException(engine::Routine routine, InvokeCallbackHandler callback,
                                              bool usePermanentRunner) {
    auto& on = usePermanentRunner ? PermanentRunner() : Runner();
    on.StartRoutine(CatchAndReport(std::move(routine), std::move(callback)));
}

void SafeRoutineRunner::OnDestroy() {
    // Comparing with this keeps the other runner's pointer intact when one of them is destroyed.
    if (runner == this) runner = nullptr;
    if (permanentRunner == this) permanentRunner = nullptr;
}

}  // namespace zarvo
