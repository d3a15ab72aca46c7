#pragma once
// The item-detail texts the item panels share (equipment, inventory, NPC shop):
//   GetItemNameWithOption(name, jinhwa)  the grade prefix of the evolution level in front of
//                                        the name: 1 "매직 ", 2 "레어 ", 3 "유니크 ",
//                                        4 "레전드 ", any other level none
//   StatLines(slot)                      the stat lines of an equipment item, in their fixed
//                                        order, each only when its value is above 0; an
//                                        integer in plain decimal, a percentage the stored
//                                        fraction x 100 as a 32-bit float in general form
//                                        (0.15 -> "15"); none for an item that is not
//                                        equipment
//   OptionText(opt)                      the text of an item's option field (row + 1, 0 =
//                                        none: "옵션 없음")
//   KanghwaText(level)                   the enhancement level followed by "강"
// Pure functions of the item; main loop only (the option table is shared).
#include <cstdint>
#include <string>
#include <vector>

#include "world/items/ItemSlot.hpp"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace zarvo {

class UIShowToolTip;

class ItemTexts {
public:
    static std::string GetItemNameWithOption(const std::string& name, std::int32_t jinhwa);
    static std::vector<std::string> StatLines(const ItemSlot& slot);
    static std::string OptionText(std::int32_t opt);
    static std::string KanghwaText(std::int32_t level) { return std::to_string(level) + "강"; }
    // Balances `content` to the lines (copies of `lineTemplate`) and writes line j into the
    // first label of child j.
    static void ShowLines(const std::vector<std::string>& lines, const std::string& lineTemplate,
                          engine::GameObject* content);

    // The image shows the slot's item icon in white, or nothing, fully transparent, for none.
    static void ShowIcon(engine::Image* image, const ItemSlot* slot);
    // A slot showing an item of that template (or nothing, for none): the icon as ShowIcon,
    // the tooltip holder switched on with `tip`, or off and emptied.
    static void ShowInSlot(UIShowToolTip* tooltip, engine::Image* image, const ScriptableItem* data, std::string tip);

    ItemTexts() = delete;
};

}  // namespace zarvo
