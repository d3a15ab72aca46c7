#pragma once
// A dialogue box shown while the local player's character stands in a trigger area: the
// component sits on the area and reacts to the trigger contacts of the object tagged
// "Player". Its lines follow one another every chatDuration seconds with the box and text
// styles below (box: fade, grow-shrink, instant; text: fade, typed, instant; the first set
// flag wins); leaving the area closes the box from wherever its transition stands.
// Every timed step is a routine of this component, so stopping its routines stops all.
#include <string>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/routines/Routine.hpp"

namespace zarvo::Mossgate {

class Dialogue;

class Area_Dialogue : public engine::Component {
public:
    bool showAreaInScene = false;
    engine::Color areaColor = engine::Color::Black();
    engine::GameObject* dialogueBox = nullptr;
    engine::Color dialogueColor = engine::Color::White();
    float inactiveTime = 3;
    bool multipleTransitions = false;
    float chatDuration = 4.2f;
    bool isInstantDialogue = true;
    bool isFadeDialogue = false;
    float fadeTime = 0.5f;
    bool isGrowShrinkDialogue = false;
    float growShrinkTime = 0.6f;
    engine::Color dialogueTextColor = engine::Color::Black();
    bool instantText = false;
    bool fadeText = false;
    float textFadeTime = 0.8f;
    bool typedText = false;
    float dialogueTextPause = 0.1f;
    std::string typeSound;
    std::vector<std::string> dialogue;
    std::int32_t dialogueIndex = 0;
    Dialogue* dialogueComponent = nullptr;
    bool isFinished = true;

    // The trigger contacts of the area (from the 2D physics or a test).
    void OnTriggerEnter2D(engine::GameObject& other) { Touch(other); }
    void OnTriggerStay2D(engine::GameObject& other) { Touch(other); }
    void OnTriggerExit2D(engine::GameObject& other);
    void ResetDialogue();

protected:
    void Awake() override;

private:
    // Takes the box's view and applies the colours, once the box is known.
    void Resolve();
    static bool IsLocalPlayer(const engine::GameObject& other) { return other.CompareTag("Player"); }
    bool BoxActive() const { return dialogueBox && dialogueBox->ActiveSelf(); }
    void Touch(engine::GameObject& other);
    const std::string& CurrentLine() const;
    engine::Routine GoToNextDialogue();
    engine::Routine DialogueIn();
    engine::Routine DialogueOut();
    engine::Routine DialogueTextIn();
    engine::Routine DialogueTextOut();
    engine::Routine TextEffect();
    engine::Routine EndDialogue();
};

}  // namespace zarvo::Mossgate
