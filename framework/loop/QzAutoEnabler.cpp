/*
 * Awake goes through Objects once, activating each and skipping null entries.
 */
#include "framework/loop/QzAutoEnabler.hpp"

#include "engine/core/GameObject.hpp"

namespace zarvo {

void QzAutoEnabler::Awake() {
    for (engine::GameObject* object : Objects)
        if (object) object->SetActive(true);
}

}  // namespace zarvo
