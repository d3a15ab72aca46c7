/*
 * Plays a list of lines in a dialogue box as a chain of routines. Touch opens the box and starts
 * GoToNextDialogue, which brings in each line, waits, and finally runs EndDialogue; leaving the
 * area stops that chain and starts EndDialogue directly. The routines share dialogueIndex, which
 * CurrentLine reads whenever text is set. Because a transition can be cut off midway, each one
 * either resets the box's look first or starts from its present state.
 */
#include "presentation/dialogue/Area_Dialogue.hpp"

#include <algorithm>

#include "presentation/dialogue/Dialogue.hpp"
#include "presentation/dialogue/GUI_Helper.hpp"

namespace zarvo::Mossgate {

void Area_Dialogue::Awake() { Resolve(); }

void Area_Dialogue::Resolve() {
    // Does its work once; until the box and its view are found, each Touch tries again.
    if (dialogueComponent || !dialogueBox) return;
    dialogueComponent = dialogueBox->GetComponent<Dialogue>();
    if (dialogueComponent) dialogueComponent->SetDialogueUIColors(dialogueColor, dialogueTextColor);
}

const std::string& Area_Dialogue::CurrentLine() const {
    static const std::string none;
    // A negative index reads as 0 and one past the end gives the empty string, which is static so
    // the returned reference stays valid.
    const auto i = static_cast<std::size_t>(std::max(0, dialogueIndex));
    return i < dialogue.size() ? dialogue[i] : none;
}

void Area_Dialogue::Touch(engine::GameObject& other) {
    Resolve();
    // Stay contacts keep arriving while the player stands inside, so an open box must stop them
    // from starting a second chain.
    if (!IsLocalPlayer(other) || !dialogueBox || !dialogueComponent || BoxActive()) return;
    dialogueBox->SetActive(true);
    isFinished = false;
    StartRoutine(GoToNextDialogue());
}

void Area_Dialogue::OnTriggerExit2D(engine::GameObject& other) {
    if (!IsLocalPlayer(other) || !BoxActive()) return;
    // Without this the line chain and its separately started fades would keep changing the box
    // while it closes.
    StopAllRoutines();
    StartRoutine(EndDialogue());
}

void Area_Dialogue::ResetDialogue() {
    StopAllRoutines();
    dialogueIndex = 0;
    if (dialogueBox) dialogueBox->SetActive(false);
    isFinished = true;
    if (!dialogueComponent) return;
    if (isFadeDialogue) {
        dialogueComponent->SetDialogueUIAlpha(0);
        dialogueComponent->SetDialogueTextAlpha(0);
    } else if (isGrowShrinkDialogue) {
        dialogueComponent->SetDialogueScale(0, 0);
    }
    dialogueComponent->SwitchText({});
}

engine::Routine Area_Dialogue::GoToNextDialogue() {
    while (dialogueIndex < static_cast<std::int32_t>(dialogue.size())) {
        // The first line always brings in the whole box; later ones do so when multipleTransitions
        // is set, and otherwise swap the text alone.
        if (dialogueIndex == 0) {
            co_await DialogueIn();
        } else if (multipleTransitions) {
            co_await DialogueOut();
            co_await DialogueIn();
        } else {
            co_await DialogueTextOut();
            co_await DialogueTextIn();
        }
        // Advanced after the line is in, since the transitions read the current index. The
        // chatDuration wait therefore begins once the transition has ended.
        ++dialogueIndex;
        co_await engine::WaitSeconds{chatDuration};
    }
    co_await EndDialogue();
}

engine::Routine Area_Dialogue::TextEffect() {
    Dialogue& d = *dialogueComponent;
    if (fadeText)
        co_await GUI_Helper::FadeText(d.dialogueText, textFadeTime, 0, d.GetInitialDialogueTextAlpha());
    else if (typedText)
        co_await GUI_Helper::TypeText(d.dialogueText, dialogueTextPause, CurrentLine(), typeSound);
}

engine::Routine Area_Dialogue::DialogueIn() {
    Dialogue& d = *dialogueComponent;
    // Each style zeroes the property it animates and restores the other, which an interrupted
    // transition may have left partway.
    if (isFadeDialogue) {
        d.SetDialogueUIAlpha(0);
        d.SetInitialDialogueScale();
    } else if (isGrowShrinkDialogue) {
        d.SetInitialDialogueUIAlpha();
        d.SetDialogueScale(0, 0);
    } else {
        d.SetInitialDialogueUIAlpha();
        d.SetInitialDialogueScale();
    }
    if (fadeText)
        d.SetDialogueTextAlpha(0);
    else
        d.SetInitialDialogueTextAlpha();

    if (isFadeDialogue) {
        StartRoutine(GUI_Helper::FadeImage(d.dialogueImage, fadeTime, 0, d.GetInitialDialogueUIAlpha()));
        if (fadeText) {
            d.SwitchText(CurrentLine());
            StartRoutine(GUI_Helper::FadeText(d.dialogueText, textFadeTime, 0, d.GetInitialDialogueTextAlpha()));
            // The two fades run side by side, so the wait is for the longer: with 0.5 and 0.8 it
            // is 0.8 seconds.
            co_await engine::WaitSeconds{std::max(fadeTime, textFadeTime)};
            co_return;
        }
        co_await engine::WaitSeconds{fadeTime};
    } else if (isGrowShrinkDialogue) {
        const engine::Vector2 from = d.Scale(), to = d.GetInitialDialogueScale();
        co_await GUI_Helper::GrowShrinkImage(d.dialogueImage, growShrinkTime, from.x, from.y, to.x, to.y);
    }
    d.SwitchText(CurrentLine());
    co_await TextEffect();
}

engine::Routine Area_Dialogue::DialogueOut() {
    Dialogue& d = *dialogueComponent;
    if (isFadeDialogue) {
        // Starting from the present alpha avoids a jump to full opacity when the box closes during
        // its fade-in.
        const float boxAlpha = d.dialogueImage ? d.dialogueImage->color.a : 0;
        const float textAlpha = d.dialogueText ? d.dialogueText->color.a : 0;
        StartRoutine(GUI_Helper::FadeImage(d.dialogueImage, fadeTime, boxAlpha, 0));
        // The text uses the box's fadeTime here, not textFadeTime, so both vanish together.
        co_await GUI_Helper::FadeText(d.dialogueText, fadeTime, textAlpha, 0);
    } else if (isGrowShrinkDialogue) {
        const engine::Vector2 from = d.Scale();
        co_await GUI_Helper::GrowShrinkImage(d.dialogueImage, growShrinkTime, from.x, from.y, 0, 0);
    }
    d.SwitchText({});
}

engine::Routine Area_Dialogue::DialogueTextIn() {
    dialogueComponent->SwitchText(CurrentLine());
    co_await TextEffect();
}

engine::Routine Area_Dialogue::DialogueTextOut() {
    Dialogue& d = *dialogueComponent;
    if (fadeText)
        co_await GUI_Helper::FadeText(d.dialogueText, textFadeTime, d.dialogueText ? d.dialogueText->color.a : 0, 0);
    d.SwitchText({});
}

engine::Routine Area_Dialogue::EndDialogue() {
    // Reset before the first wait, so the next opening begins at the first line even if this
    // routine is stopped.
    dialogueIndex = 0;
    co_await DialogueOut();
    if (dialogueBox) dialogueBox->SetActive(false);
    // The box is already hidden here; isFinished stays false for inactiveTime longer.
    co_await engine::WaitSeconds{inactiveTime};
    isFinished = true;
}

}  // namespace zarvo::Mossgate
