#pragma once
// The receivers of slot drag and drop on the local player's client. The UI kit names a
// drop "OnDragAndDrop_" + source slot kind + "_" + target slot kind (indices source first)
// and a drag out onto nothing "OnDragAndClear_" + slot kind; each name has one entry in
// the registry below, and a name without one is ignored (false). A receiver sends a
// command through PlayerServices' commands, or changes the client's own skillbar,
// crafting choice or panels. Indices come from the UI: local changes check them, commands
// leave the checks to the server. Client main loop only.
#include <cstdint>
#include <span>
#include <string_view>

namespace zarvo {

class Player;

class SlotDragAndDrop {
public:
    struct DropReceiver {
        std::string_view name;
        void (*run)(Player& player, std::int32_t from, std::int32_t to);
    };
    struct ClearReceiver {
        std::string_view name;
        void (*run)(Player& player, std::int32_t index);
    };

    static std::span<const DropReceiver> Drops();
    static std::span<const ClearReceiver> Clears();

    // Runs the receiver of that name on the local player; false when there is none.
    static bool Drop(Player& player, std::string_view name, std::int32_t from, std::int32_t to);
    static bool Clear(Player& player, std::string_view name, std::int32_t index);

    // The skills panel's operations: the learned skill's name into a skillbar entry, and an
    // entry emptied.
    static void Register_SkillsSlot_SkillbarSlot(Player& player, std::int32_t skillIndex,
                                                 std::int32_t skillbarSlotIndex);
    static void Clear_SkillbarSlot(Player& player, std::int32_t index);

    SlotDragAndDrop() = delete;
};

}  // namespace zarvo
