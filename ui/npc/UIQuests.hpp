#pragma once
// The quest panels: the quest log, the HUD's progress line and the NPC's quest section.
// What a quest has gathered is never stored: it is the number of the quest's gather item
// in the inventory, counted each frame (0 without a gather item).
//
// UIQuests (hot key Q): the quests not yet completed, each with its tooltip.
// UIQuestStatus: shown exactly while there is a local player; for every running quest in
// list order the line becomes name + ": " + progress + "/" + target (kills, or gathered
// items for a gather quest), so it shows the last one, and keeps its text when none runs.
// UINpcQuests: hidden when the target is no NPC within interaction range (the NPC dialogue
// shows it); one row per quest the NPC shows this player. A quest not taken reads "접수"
// and sends CmdAcceptQuest (the quest's index in the NPC's list); a taken one reads "완료",
// clickable once fulfilled with room for its reward item (else a red warning is appended),
// and sends CmdCompleteQuest and hides the panel. Main loop only.
#include <cstdint>
#include <string>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class ScriptableQuest;

class UIQuestSlot : public engine::Component {
public:
    engine::Label* descriptionText = nullptr;
};

class UINpcQuestSlot : public engine::Component {
public:
    engine::Label* descriptionText = nullptr;
    engine::Button* actionButton = nullptr;
};

class UIQuests : public UIPanel {
public:
    UIQuests() { hotKey = engine::Key::Q; }

    engine::GameObject* content = nullptr;
    std::string slotTemplate;

    static constexpr const char* kAccept = "접수";
    static constexpr const char* kComplete = "완료";
    static constexpr const char* kNoSpace = "\n<color=red>Not enough inventory space!</color>";

    // The player's inventory count of the quest's gather item; 0 without one.
    static std::int32_t Gathered(const Player& player, const ScriptableQuest* quest);

protected:
    void Refresh(Player& player) override;
};

class UIQuestStatus : public UIPanel {
public:
    engine::Label* questStatus = nullptr;

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }
    bool RunsHooks() const override { return false; }
};

class UINpcQuests : public UIPanel {
public:
    std::string slotTemplate;
    engine::GameObject* content = nullptr;

protected:
    void Refresh(Player& player) override;
};

}  // namespace zarvo
