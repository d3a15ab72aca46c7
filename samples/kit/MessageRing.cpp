/*
 * Hands out chat rows from a deque kept oldest first, copying the template while it is short and
 * recycling the front row after that, and wraps text in a colour tag.
 */
#include "samples/kit/MessageRing.hpp"

#include <cstdio>

#include "engine/core/GameObject.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/WidgetCopy.hpp"
#include "samples/kit/TextFormat.hpp"

namespace zarvo {

engine::Label& MessageRing::Take(engine::Label& rowTemplate, engine::GameObject* list, int max, engine::Color color) {
    engine::Label* row = nullptr;
    // An empty ring makes a row even when max is 0 or less, so front() below has a row to give.
    if (static_cast<int>(rows_.size()) < max || rows_.empty()) {
        if (!list) list = rowTemplate.Owner().Parent();
        row = engine::WidgetCopy::Copy(rowTemplate.Owner(), list).GetComponent<engine::Label>();
    } else {
        row = rows_.front();
        rows_.pop_front();
    }
    row->color = color;
    row->Owner().SetAsLastSibling();
    row->Owner().SetActive(true);
    rows_.push_back(row);
    return *row;
}

void MessageRing::HideAll() {
    for (engine::Label* row : rows_) row->Owner().SetActive(false);
}

std::string ColorMarkup(const std::string& text, engine::Color color) {
    // Eight hexadecimal digits and the closing zero.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", engine::Color::Byte(color.r), engine::Color::Byte(color.g),
                  engine::Color::Byte(color.b), engine::Color::Byte(color.a));
    return FormatText("<color=#{0}>{1}</color>", {hex, text});
}

}  // namespace zarvo
