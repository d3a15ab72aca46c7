#pragma once
// The local player's guild: the guild window, the invitation pop-up and the guild section
// of the NPC dialogue. The guild record arrives from the server; every button is gated by
// the record's own permission tests, and the server checks each command again.
//
// UIGuild (hot key G; hidden without a local player): name, master (empty when no member
// is master), "<count>" of "50", the notice and the member rows. The notice input is
// read-only showing the current notice until the edit button (rank Vice or higher) makes
// it editable; the set button (same rank, editable, the risky-action wait over) makes it
// read-only again and sends the text when it is not blank and differs from the notice.
// Each row: online colour, name, level, rank ("Member", "Vice", "Master") and promote,
// demote and kick, clickable as the guild allows the player against that member. Leave is
// clickable for a member who is not the master.
//
// UINpcGuildManagement hides when the target is no NPC within interaction range (the NPC
// dialogue shows it): the name input is editable outside a guild with the creation price
// in gold; create needs a valid name; terminate needs the master alone in its guild.
// Main loop only.
#include <string>

#include "engine/base/Color.hpp"
#include "ui/kit/UIPanel.hpp"
#include "ui/social/UIRequestPopup.hpp"

namespace engine {
class Button;
class Image;
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

enum class GuildRank : std::int32_t;

class UIGuildMemberSlot : public engine::Component {
public:
    engine::Image* onlineStatusImage = nullptr;
    engine::Label* nameText = nullptr;
    engine::Label* levelText = nullptr;
    engine::Label* rankText = nullptr;
    engine::Button* promoteButton = nullptr;
    engine::Button* demoteButton = nullptr;
    engine::Button* kickButton = nullptr;
};

class UIGuild : public UIPanel {
public:
    UIGuild() { hotKey = engine::Key::G; }

    engine::Label* nameText = nullptr;
    engine::Label* masterText = nullptr;
    engine::Label* currentCapacityText = nullptr;
    engine::Label* maximumCapacityText = nullptr;
    engine::InputField* noticeInput = nullptr;
    engine::Button* noticeEditButton = nullptr;
    engine::Button* noticeSetButton = nullptr;
    std::string slotTemplate;
    engine::GameObject* memberContent = nullptr;
    engine::Color onlineColor{0, 1, 1, 1};
    engine::Color offlineColor{0.5f, 0.5f, 0.5f, 1};
    engine::Button* leaveButton = nullptr;

    static const char* RankName(GuildRank rank);

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
};

class UIGuildInvite : public UIRequestPopup {
protected:
    const std::string& Asker(const Player& player) const override;
    void Accept() const override;
    void Decline() const override;
};

class UINpcGuildManagement : public UIPanel {
public:
    engine::Label* createPriceText = nullptr;
    engine::InputField* createNameInput = nullptr;
    engine::Button* createButton = nullptr;
    engine::Button* terminateButton = nullptr;

protected:
    void Refresh(Player& player) override;
};

}  // namespace zarvo
