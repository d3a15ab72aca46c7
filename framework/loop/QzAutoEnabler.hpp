#pragma once
// Activates a list of scene objects when it is created, so that objects kept inactive in
// the scene file (to hide them while editing) start active. Does nothing per frame.
#include <vector>

#include "engine/core/Component.hpp"

namespace engine {
class GameObject;
}

namespace zarvo {

class QzAutoEnabler : public engine::Component {
public:
    std::vector<engine::GameObject*> Objects;

protected:
    void Awake() override;
};

}  // namespace zarvo
