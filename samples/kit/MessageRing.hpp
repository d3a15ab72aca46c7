#pragma once
// The chat rows of the samples' chat panes: a ring of at most Max label rows made from a
// template under a list. A new line takes a new copy of the template while fewer than Max
// rows exist, else the oldest row; the row is shown, coloured, moved to the list's last
// place and becomes the newest. Rows are never destroyed: HideAll hides them and they are
// reused. Main loop only.
#include <deque>
#include <string>

#include "engine/base/Color.hpp"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace zarvo {

class MessageRing {
public:
    // The row for a new line (the template must be set).
    engine::Label& Take(engine::Label& rowTemplate, engine::GameObject* list, int max, engine::Color color);
    void HideAll();
    // Oldest first.
    const std::deque<engine::Label*>& Rows() const { return rows_; }

private:
    std::deque<engine::Label*> rows_;
};

// "<color=#RRGGBBAA>text</color>" with the colour's bytes in upper-case hexadecimal.
std::string ColorMarkup(const std::string& text, engine::Color color);

}  // namespace zarvo
