#pragma once
// What a component does with the pointer. A component that derives from PointerHandler
// (besides Component) and lists an event in Handles receives it: each event goes to the
// first object, from the topmost widget under the pointer upwards through its parents,
// with a handler for it.
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "engine/render/Tracked.hpp"

namespace engine {

class GameObject;

enum PointerEvent : std::uint32_t {
    kPointerEnter = 1 << 0,
    kPointerExit = 1 << 1,
    kPointerDown = 1 << 2,
    kPointerUp = 1 << 3,
    kPointerClick = 1 << 4,
    kBeginDrag = 1 << 5,
    kDrag = 1 << 6,
    kEndDrag = 1 << 7,
    kDrop = 1 << 8,
    kScroll = 1 << 9,
};

struct PointerEventData {
    Vector2 position;  // screen pixels
    Vector2 delta;     // since the last frame
    Vector2 pressPosition;
    Vector2 scrollDelta;
    int button = 0;
    bool dragging = false;
    GameObject* pointerDrag = nullptr;   // the object being dragged (its handler's object)
    GameObject* pointerPress = nullptr;  // the object that received the press
};

class PointerHandler : public Tracked {
public:
    virtual std::uint32_t Handles() const = 0;
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnDrop(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
    // Receiving the focus (a press on it) and losing it.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    virtual bool Selectable() const { return false; }
};

}  // namespace engine
