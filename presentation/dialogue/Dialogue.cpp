/*
 * Finds the image and label once, then pushes the stored colours into them. The alpha setters
 * write the whole stored colour, not just its alpha, so SetDialogueUIColors has to run before them
 * or the widgets take the default-constructed colours. The scale has no such copy: it is read from
 * and written to the RectTransform directly.
 */
#include "presentation/dialogue/Dialogue.hpp"

namespace zarvo::Mossgate {

void Dialogue::Resolve() {
    if (!dialogueImage) dialogueImage = GetComponent<engine::Image>();
    if (!dialogueText) dialogueText = Owner().GetComponentInChildren<engine::Label>(true);
}

void Dialogue::Awake() {
    // Must come first: the reads below skip a missing widget, which leaves its recorded alpha at
    // 1.
    Resolve();
    if (dialogueText) dialogueText->text.clear();
    if (dialogueImage) _initialDialogueUIAlpha = dialogueImage->color.a;
    if (dialogueText) _initialDialogueTextAlpha = dialogueText->color.a;
    _initialDialogueScale = Scale();
}

engine::Vector2 Dialogue::Scale() const {
    auto* rt = GetComponent<engine::RectTransform>();
    return rt ? rt->localScale : engine::Vector2{1, 1};
}

void Dialogue::SetDialogueUIColors(engine::Color box, engine::Color text) {
    Resolve();
    _dialogueColor = box;
    _textColor = text;
    if (dialogueImage) dialogueImage->color = box;
    if (dialogueText) dialogueText->color = text;
}

void Dialogue::SetDialogueUIAlpha(float alpha) {
    _dialogueColor.a = alpha;
    if (dialogueImage) dialogueImage->color = _dialogueColor;
}

void Dialogue::SetDialogueTextAlpha(float alpha) {
    _textColor.a = alpha;
    if (dialogueText) dialogueText->color = _textColor;
}

void Dialogue::SetDialogueScale(float x, float y) {
    if (auto* rt = GetComponent<engine::RectTransform>()) rt->localScale = {x, y};
}

}  // namespace zarvo::Mossgate
