#pragma once
// Destroys its own object `time` seconds after its first frame.
#include "engine/core/GameObject.hpp"

namespace zarvo {

class DestroyAfter : public engine::Component {
public:
    float time = 0;

protected:
    void Start() override { StartRoutine(Countdown(time)); }

private:
    engine::Routine Countdown(float seconds) {
        co_await engine::WaitSeconds{seconds};
        engine::Destroy(Owner());
    }
};

}  // namespace zarvo
