/*
 * Redraws the guild window and the NPC guild section from the player's guild record, and turns
 * clicks into commands. Nothing here changes the guild itself: a button sends a request, and a
 * later Refresh draws whatever the record then holds. The one piece of local state is whether the
 * notice is being edited, kept in the input's own interactable flag. The invitation class only
 * supplies the asker and the two answers.
 */
#include "ui/social/UIGuild.hpp"

#include <algorithm>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "player/Player.hpp"
#include "player/social/Guilds.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelBinding.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {
namespace {

// True for empty text too, since all_of holds over an empty range. Bytes outside space and tab to
// carriage return count as content.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

// A value outside the three ranks also reads "Member", because the switch has no default and falls
// through to the last return.
const char* UIGuild::RankName(GuildRank rank) {
    switch (rank) {
        case GuildRank::Vice: return "Vice";
        case GuildRank::Master: return "Master";
        case GuildRank::Member: break;
    }
    return "Member";
}

void UIGuild::Refresh(Player& player) {
    const Guild& guild = player.guild;
    const std::string& self = player.Name();
    // Static, so `members` can refer to an empty list when the record has none, and the rows then
    // balance to zero.
    static const std::vector<GuildMember> none;
    const auto& members = guild.members ? *guild.members : none;
    UIUtils::SetText(nameText, player.guildName());
    UIUtils::SetText(masterText, guild.MasterName().value_or(""));
    UIUtils::SetText(currentCapacityText, std::to_string(members.size()));
    UIUtils::SetText(maximumCapacityText, std::to_string(Guild::Capacity));

    const bool mayNotify = guild.CanNotify(self);
    const bool editing = noticeInput && noticeInput->interactable;
    if (noticeInput) {
        noticeInput->characterLimit = Guild::NoticeMaxLength;
        // Skipped while editing; otherwise the next Refresh would overwrite what the player is
        // typing.
        if (!editing) noticeInput->SetTextWithoutNotify(guild.notice);
    }
    BindButton(noticeEditButton, mayNotify && noticeInput && !editing, [this] {
        if (noticeInput) noticeInput->interactable = true;
    });
    // The click looks the local player up again instead of capturing `player`, which may be gone
    // by then.
    BindButton(noticeSetButton, mayNotify && editing && Entity::NetworkNow() >= player.nextRiskyActionTime(), [this] {
        Player* local = ClientUtils::ClientLocalPlayer();
        if (!noticeInput || !local) return;
        // Ending the edit comes before the text tests, so a blank or unchanged notice also returns
        // to read-only, and the next Refresh restores the record's text.
        noticeInput->interactable = false;
        const std::string text = noticeInput->Text();
        if (!Blank(text) && text != local->guild.notice)
            PanelCommands::Send(player_wire::kCmdSetGuildNotice, *local, text);
    });
    BindButton(leaveButton, guild.CanLeave(self), [] { PanelCommands::SendLocal(player_wire::kCmdLeaveGuild); });

    ForEachRow<UIGuildMemberSlot>(
        slotTemplate, members.size(), memberContent, [&](UIGuildMemberSlot& slot, std::size_t i) {
            const GuildMember& member = members[i];
            if (slot.onlineStatusImage) slot.onlineStatusImage->color = member.online ? onlineColor : offlineColor;
            UIUtils::SetText(slot.nameText, member.name);
            UIUtils::SetText(slot.levelText, std::to_string(member.level));
            UIUtils::SetText(slot.rankText, RankName(member.rank));
            // Each listener owns a copy of the name, since `member` refers into a list that may be
            // replaced before the click.
            BindButton(slot.promoteButton, guild.CanPromote(self, member.name),
                       [name = member.name] { PanelCommands::SendLocal(player_wire::kCmdGuildPromote, name); });
            BindButton(slot.demoteButton, guild.CanDemote(self, member.name),
                       [name = member.name] { PanelCommands::SendLocal(player_wire::kCmdGuildDemote, name); });
            BindButton(slot.kickButton, guild.CanKick(self, member.name),
                       [name = member.name] { PanelCommands::SendLocal(player_wire::kCmdGuildKick, name); });
        });
}

const std::string& UIGuildInvite::Asker(const Player& player) const { return player.guildInviteFrom(); }
void UIGuildInvite::Accept() const { PanelCommands::SendLocal(player_wire::kCmdGuildInviteAccept); }
void UIGuildInvite::Decline() const { PanelCommands::SendLocal(player_wire::kCmdGuildInviteDecline); }

void UINpcGuildManagement::Refresh(Player& player) {
    if (!ClientUtils::NearNpc(player)) {
        SetShown(false);
        return;
    }
    if (createNameInput) {
        // Gold equal to the price is enough.
        createNameInput->interactable = !Guilds::InGuild(player) && player.gold() >= Guild::CreationPrice;
        createNameInput->characterLimit = Guild::NameMaxLength;
    }
    UIUtils::SetText(createPriceText, std::to_string(Guild::CreationPrice));
    // Read at each Refresh, so validity and the sent name both come from the same text, the one
    // last seen here.
    const std::string name = createNameInput ? createNameInput->Text() : std::string();
    BindButton(createButton, Guild::IsValidGuildName(name),
               [name] { PanelCommands::SendLocal(player_wire::kCmdCreateGuild, name); });
    BindButton(terminateButton, player.guild.CanTerminate(player.Name()),
               [] { PanelCommands::SendLocal(player_wire::kCmdTerminateGuild); });
}

}  // namespace zarvo
