#pragma once
// The view of a dialogue box: an image and a text with their colours, alphas and the
// box's scale (x and y; z stays 1). When created it empties the text and records the
// image's alpha, the text's alpha and the box's scale.
#include "engine/base/Vector2.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace zarvo::Mossgate {

class Dialogue : public engine::Component {
public:
    engine::Image* dialogueImage = nullptr;
    engine::Label* dialogueText = nullptr;
    engine::Color _dialogueColor;
    engine::Color _textColor;
    float _initialDialogueUIAlpha = 1;
    float _initialDialogueTextAlpha = 1;
    engine::Vector2 _initialDialogueScale{1, 1};

    void SetDialogueUIColors(engine::Color box, engine::Color text);
    void SetDialogueUIAlpha(float alpha);
    void SetDialogueTextAlpha(float alpha);
    void SetInitialDialogueUIAlpha() { SetDialogueUIAlpha(_initialDialogueUIAlpha); }
    void SetInitialDialogueTextAlpha() { SetDialogueTextAlpha(_initialDialogueTextAlpha); }
    void SetInitialDialogueScale() { SetDialogueScale(_initialDialogueScale.x, _initialDialogueScale.y); }
    void SetDialogueScale(float x, float y);
    void SwitchText(const std::string& text) {
        if (dialogueText) dialogueText->text = text;
    }
    float GetInitialDialogueUIAlpha() const { return _initialDialogueUIAlpha; }
    float GetInitialDialogueTextAlpha() const { return _initialDialogueTextAlpha; }
    engine::Vector2 GetInitialDialogueScale() const { return _initialDialogueScale; }
    engine::Vector2 Scale() const;

protected:
    void Awake() override;

private:
    // The image on its own object and the first text below it, unless set.
    void Resolve();
};

}  // namespace zarvo::Mossgate
