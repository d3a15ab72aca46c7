#pragma once
// The widgets' frame work: each frame it finds the topmost widget under the pointer and
// sends pointer enter/exit/down/up/click/drag/drop/scroll to its handlers, keeps the
// focused (selected) widget, and draws every canvas over the world.
//
// Install hooks Process into the frame loop (after the window's events) and the canvases
// into the drawing. A press starts a possible drag; a drag begins once the pointer has
// moved 5 pixels with the button held and ends with a drop on the handler under the
// pointer. A click is sent on release over the pressed handler unless a drag happened.
// One press is followed at a time, of the left (0), right (1) or middle (2) button; its
// events carry the button, and widgets that click (buttons, toggles, sliders) answer only
// the left one.
// Targets are held by weak handles: a widget destroyed under the pointer is forgotten.
#include "engine/render/RenderBackend.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {

class GameObject;
class Widget;

class EventSystem {
public:
    static void Install();
    static void Process();
    // Draws every canvas and then the open popups.
    static void DrawCanvases(RenderBackend& backend);

    // The topmost widget with raycastTarget under a screen point, or none.
    static Widget* Raycast(Vector2 screenPoint);
    // "Is the pointer over the interface": a widget is under the pointer.
    static bool IsPointerOverGameObject();

    static PointerHandler* Selected();
    static void SetSelected(PointerHandler* handler);
    static constexpr float kDragThreshold = 5;

    static void Reset();
};

}  // namespace engine
