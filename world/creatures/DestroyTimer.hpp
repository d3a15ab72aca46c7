#pragma once
// Destroys its object once the game clock reaches `destroyAt` (client-side presentation
// objects such as element effects, which the multiplayer layer does not own).
#include "engine/core/Component.hpp"

namespace zarvo {

class DestroyTimer : public engine::Component {
public:
    double destroyAt = 0;

    static void Schedule(engine::GameObject& object, double seconds);

protected:
    void Update() override;
};

}  // namespace zarvo
