#pragma once
// Hidden scene objects that run safe routines for code that has no component of its own:
// the runner lives with the current scene, the permanent runner survives scene loads.
#include <exception>
#include <functional>

#include "engine/core/Component.hpp"
#include "engine/routines/Routine.hpp"

namespace zarvo {

class SafeRoutineRunner : public engine::Component {
public:
    using InvokeCallbackHandler = std::function<void(std::exception_ptr)>;

    // Made on first use; a destroyed runner is made again on the next use.
    static SafeRoutineRunner& Runner();
    static SafeRoutineRunner& PermanentRunner();

    // Runs `routine` safely on the chosen runner, then calls `callback` with the captured
    // error (none on success).
    static void WaitAndCatchException(engine::Routine routine, InvokeCallbackHandler callback,
                                      bool usePermanentRunner = false);

protected:
    void OnDestroy() override;
};

}  // namespace zarvo
