#include "engine/widgets/Widget.hpp"

#include "engine/widgets/RectTransform.hpp"

namespace engine {

RectTransform* Widget::Rect() const { return GetComponent<RectTransform>(); }

}  // namespace engine
