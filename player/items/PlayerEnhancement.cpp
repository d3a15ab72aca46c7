// Enhancement (kanghwa) and evolution (jinhwa) of an equipped item. Each attempt is whole
// on the map server: the command itself checks and takes its stones, gold or materials
// from the server's own tables, draws the outcome and changes the slot, so no payment is
// held between commands and nothing the client sends (cap, chance, option) is believed.
// A failed attempt moves the item, with its old levels, into the trash slot.
#include <array>
#include <optional>
#include <string>

#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "player/items/PlayerItems.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/services/WorldRandom.hpp"
#include "world/tables/KanghwaTable.hpp"
#include "world/tables/csEquipGrade.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {
namespace {

constexpr std::int32_t kMaxKanghwa = 13;  // attempts run below level kMaxKanghwa - 1
constexpr std::int32_t kMaxJinhwa = 4;
constexpr std::array<float, kMaxJinhwa> kJinhwaChance{0.95f, 0.7f, 0.4f, 0.3f};

bool IsStone(const ItemSlot& slot) {
    return !slot.IsEmpty() &&
           csLanguageTrans::Shared().NameContains(slot.item.name(), ScriptableItem::EnhancementStoneWord);
}

// The equipped slot an attempt works on: acting state, a valid index, an equipment item.
std::optional<ItemSlot> AttemptSlot(const Player& player, std::int32_t index) {
    if (!PlayerItems::InActingState(player) || index < 0 ||
        static_cast<std::size_t>(index) >= player.equipment().size())
        return std::nullopt;
    const ItemSlot& slot = player.equipment()[static_cast<std::size_t>(index)];
    if (slot.IsEmpty() || !dynamic_cast<const EquipmentItem*>(slot.item.data())) return std::nullopt;
    return slot;
}

// The process's grade table, read on first use.
csEquipGrade& Grades() {
    static csEquipGrade* grades = new csEquipGrade();  // kept for the process: no order-of-exit teardown
    return *grades;
}

// Takes `amount` of the material named `name` from one stack holding at least that much,
// walking from the last slot back (stacks are not combined). False, with nothing taken,
// when no stack holds enough. An amount of 0 needs nothing.
bool TakeMaterial(Inventory& inventory, const std::string& name, std::int32_t amount) {
    if (amount <= 0) return true;
    for (std::size_t i = inventory.Size(); i-- > 0;) {
        const ItemSlot& slot = inventory[i];
        if (slot.IsEmpty() || slot.amount < amount || slot.item.name() != name) continue;
        ItemSlot taken = slot;
        taken.DecreaseAmount(amount);
        inventory.Set(i, std::move(taken));
        return true;
    }
    return false;
}

// The attempt's end: a failure leaves the item as it was in the trash and the equipment
// slot empty with its level field reset; then the values are recomputed and written back.
void Finish(Player& player, std::int32_t index, const ItemSlot& before, ItemSlot slot, bool success,
            std::int32_t Item::*level) {
    if (!success) {
        player.setTrash(before);
        slot.amount = 0;
        slot.item.*level = 0;
    }
    slot.item.SetKanahwaDamage();
    player.EquipmentSet(static_cast<std::size_t>(index), slot);
}

void ShowResult(std::string_view success, std::string_view failure, bool bResult) {
    const std::string text = csLanguageTrans::Shared().GetTransLang(bResult ? success : failure);
    if (IPlayerUi* ui = PlayerServices::Current().ui)
        ui->ShowPopup(text);
    else
        Logs::Info(text);
    SoundEffects::instance().PlayEffect(bResult ? "Event 13" : "Event 11");
}

}  // namespace

std::int64_t Player::getKanghwaStone() const {
    std::int64_t total = 0;
    for (const ItemSlot& slot : inventory())
        if (IsStone(slot)) total += slot.amount;
    return total;
}

void Player::CmdKanghwa(std::int32_t nSelected, std::int32_t, float) {
    const std::optional<ItemSlot> before = AttemptSlot(*this, nSelected);
    if (!before) return;
    const std::int32_t k = before->item.kanghwa;
    if (k < 0 || k >= kMaxKanghwa - 1) return;
    const KanghwaTable* table = KanghwaTable::Shared();
    if (!table) {
        Logs::Error(Owner().Name() + ": enhancement refused, no enhancement table");
        return;
    }
    const KanghwaTable::Row& row = *table->At(k);
    if (getKanghwaStone() < row.stone || gold() < row.gold) return;

    // Pay: the row's stones from the last slot back, then the gold.
    PlayerItems items(*this);
    Inventory& inventory = items.GetInventory();
    std::int32_t remaining = row.stone;
    for (std::size_t i = inventory.Size(); i-- > 0 && remaining > 0;) {
        if (!IsStone(inventory[i])) continue;
        ItemSlot slot = inventory[i];
        remaining -= slot.DecreaseAmount(remaining);
        inventory.Set(i, std::move(slot));
    }
    setGold(gold() - row.gold);

    const bool success = WorldRandom::Get().Value() <= row.probability;
    ItemSlot slot = *before;
    // Held at the table's cap; a success never lowers an item that is above it already.
    if (success) slot.item.kanghwa = std::max(k, std::min(k + 1, table->maxKanghwa()));
    Finish(*this, nSelected, *before, std::move(slot), success, &Item::kanghwa);
    SendTargetKangwhaResult(success);
}

void Player::CmdJinhwa(std::int32_t nSelected, std::int32_t) {
    const std::optional<ItemSlot> before = AttemptSlot(*this, nSelected);
    if (!before) return;
    const std::int32_t g = before->item.jinhwa;
    if (g < 0 || g >= kMaxJinhwa) return;
    const std::optional<GradeReqMaterial> need = Grades().GetReqMaterial(before->item.name(), g);
    if (!need) return;

    // The option first: when the item can take none, the attempt costs nothing.
    const std::int32_t option = csOptionItem::AddOptionItem(*before, WorldRandom::Get());
    if (option <= 0) {
        SendTargetJinwhaResult(false);
        return;
    }

    // Both materials, each from one stack, or neither: the copy is committed only whole.
    Inventory check;
    check.Assign(inventory());
    if (!TakeMaterial(check, need->req_nextgrade_mat1, need->req_nextgrade_mat1_amount) ||
        !TakeMaterial(check, need->req_nextgrade_mat2, need->req_nextgrade_mat2_amount))
        return;
    PlayerItems items(*this);
    TakeMaterial(items.GetInventory(), need->req_nextgrade_mat1, need->req_nextgrade_mat1_amount);
    TakeMaterial(items.GetInventory(), need->req_nextgrade_mat2, need->req_nextgrade_mat2_amount);

    const bool success = WorldRandom::Get().Value() <= kJinhwaChance[static_cast<std::size_t>(g)];
    ItemSlot slot = *before;
    if (success) {
        slot.item.jinhwa = g + 1;
        std::array<std::int32_t Item::*, kMaxJinhwa> options{&Item::opt1, &Item::opt2, &Item::opt3, &Item::opt4};
        slot.item.*options[static_cast<std::size_t>(g)] = option;
    }
    Finish(*this, nSelected, *before, std::move(slot), success, &Item::jinhwa);
    SendTargetJinwhaResult(success);
}

void Player::CmdSetKanhwaDamage() {
    for (std::size_t i = 0; i < equipment().size(); ++i) {
        // An empty slot holds no template to read bonuses from.
        if (equipment()[i].IsEmpty()) continue;
        ItemSlot slot = equipment()[i];
        slot.item.SetKanahwaDamage();
        EquipmentSet(i, slot);
    }
}

// Payments made ahead of an attempt are not kept: each attempt takes its own costs, so
// these two commands change nothing.
void Player::CmdDecreseKanghwaStone(std::int32_t) {}
void Player::CmdDecreseInventoryMaterial(std::string, std::int32_t) {}

void Player::TargetKangwhaResult(Connection*, bool bResult) { ShowResult("KANGWHA_SUCCESS", "KANGWHA_FAIL", bResult); }
void Player::TargetJinwhaResult(Connection*, bool bResult) { ShowResult("JINWHA_SUCCESS", "JINWHA_FAIL", bResult); }

}  // namespace zarvo
