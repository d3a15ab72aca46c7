/*
 * Copies the source object's name into its own label each frame.
 */
#include "ui/kit/UITextCopyName.hpp"

#include "engine/widgets/Label.hpp"

namespace zarvo {

void UITextCopyName::Update() {
    if (auto* label = GetComponent<engine::Label>(); label && source) label->text = source->Name();
}

}  // namespace zarvo
