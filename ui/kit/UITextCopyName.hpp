#pragma once
// A label that shows another object's name, written each frame. Main loop only.
#include "engine/core/Component.hpp"

namespace zarvo {

class UITextCopyName : public engine::Component {
public:
    engine::GameObject* source = nullptr;

protected:
    void Update() override;
};

}  // namespace zarvo
