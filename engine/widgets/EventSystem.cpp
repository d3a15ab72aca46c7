/*
 * Turns the mouse state into handler calls and draws the canvases. Drawing and hit testing share
 * one tree walk, ForEachWidget, so the last widget drawn at a point is also the one hit there,
 * unless an open popup claims it. Process carries hover, press, drag and selection from frame to
 * frame in one static State and passes the same PointerEventData to the pointer callbacks. Within
 * a frame it handles hover first, then press, drag, release and scroll, so a press and release
 * seen together still make a click.
 */
#include "engine/widgets/EventSystem.hpp"

#include <algorithm>
#include <functional>

#include "engine/app/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/RectMask.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "engine/widgets/Widget.hpp"

namespace engine {
namespace {

struct State {
    WeakHandle<PointerHandler> hover, press, drag, selected;
    PointerEventData data;
    Vector2 lastPosition;
    bool eligibleForClick = false;
    int button = -1;  // the mouse button of the press under way, -1 for none
    int passToken = 0;
};

State& S() {
    static State s;
    return s;
}

// Disjoint rectangles give a zero size, not a negative one: spans 0..10 and 20..30 give x0 20, x1
// 10 and width 0.
RectF Intersect(const RectF& a, const RectF& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// What a widget inherits from the walk: rect and clip are in screen pixels, while alpha and
// hittable already include the groups above it.
struct Visit {
    Widget& widget;
    RectF rect;
    RectF clip;
    float scale;
    float alpha;
    bool hittable;
};

// Every enabled widget of every canvas, in drawing order.
void ForEachWidget(const std::function<void(const Visit&)>& f) {
    auto canvases = SceneManager::FindObjectsOfType<Canvas>();
    // The stable sort keeps canvases of equal sortingOrder in the order they were found.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* canvas : canvases) {
        if (!canvas->Enabled()) continue;
        // The outer canvas's walk reaches a nested canvas as a child, so a walk from here as well
        // would visit its widgets twice.
        if (canvas->Owner().Parent() && canvas->Owner().Parent()->GetComponentInParent<Canvas>()) continue;
        const float scale = canvas->ScaleFactor();
        std::function<void(GameObject&, RectF, RectF, float, bool)> walk = [&](GameObject& o, RectF parent, RectF clip,
                                                                               float alpha, bool hittable) {
            if (!o.ActiveInHierarchy()) return;
            RectF rect = parent;
            if (auto* rt = o.GetComponent<RectTransform>()) rect = rt->Layout(parent);
            // Group effects accumulate downwards: alpha 0.5 inside 0.5 gives 0.25, and a child
            // cannot become hittable again under a blocking group. The parameters are copies, so
            // siblings are unaffected.
            if (auto* group = o.GetComponent<CanvasGroup>(); group && group->Enabled()) {
                alpha *= group->alpha;
                hittable = hittable && group->blocksRaycasts && group->interactable;
            }
            const RectF px{rect.x * scale, rect.y * scale, rect.w * scale, rect.h * scale};
            // The clip narrows before the object's own widgets are visited, so a mask cuts those
            // as well as its children.
            if (auto* mask = o.GetComponent<RectMask>(); mask && mask->Enabled()) clip = Intersect(clip, px);
            for (Widget* w : o.GetComponents<Widget>())
                if (w->Enabled()) f({*w, px, clip, scale, alpha, hittable});
            for (std::size_t i = 0; i < o.ChildCount(); ++i) walk(o.Child(i), rect, clip, alpha, hittable);
        };
        walk(canvas->Owner(), canvas->ScreenRect(), Canvas::FullScreen(), 1.0f, true);
    }
}

// Climbs from the hit object to the nearest active handler, so a child without one passes the
// event to its parent. One matching bit of `event` is enough, which is why callers that pass
// several bits test Handles again before each call.
PointerHandler* FindHandler(GameObject* from, std::uint32_t event) {
    for (GameObject* o = from; o; o = o->Parent()) {
        for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
            Component& c = o->ComponentAt(i);
            auto* h = dynamic_cast<PointerHandler*>(&c);
            if (h && c.IsActiveAndEnabled() && !c.IsDestroyed() && (h->Handles() & event)) return h;
        }
    }
    return nullptr;
}

GameObject* ObjectOf(PointerHandler* h) {
    auto* c = dynamic_cast<Component*>(h);
    return c ? &c->Owner() : nullptr;
}

}  // namespace

void EventSystem::Install() {
    Application::AddEarlyStep(&EventSystem::Process);
    S().passToken = Graphics::AddOverlayPass(0, &EventSystem::DrawCanvases);
}

void EventSystem::DrawCanvases(RenderBackend& backend) {
    std::vector<std::pair<Widget*, WidgetDraw>> popups;
    ForEachWidget([&](const Visit& v) {
        backend.SetClip(&v.clip);
        const WidgetDraw d{backend, v.rect, v.scale, v.alpha};
        v.widget.DrawWithEffects(d);
        popups.emplace_back(&v.widget, d);
    });
    backend.SetClip(nullptr);
    // Popups wait until all canvases are drawn and the clip is lifted, so that no mask cuts them
    // and no later widget covers them.
    for (auto& [w, d] : popups) w->DrawPopup(d);
}

Widget* EventSystem::Raycast(Vector2 p) {
    Widget* top = nullptr;
    Widget* popup = nullptr;
    ForEachWidget([&](const Visit& v) {
        if (!v.hittable) return;
        if (v.widget.HitsOutside(p)) popup = &v.widget;
        if (v.widget.raycastTarget && v.rect.Contains(p) && v.clip.Contains(p)) top = &v.widget;
    });
    // An open popup wins over whatever lies beneath its rows, matching the drawing order.
    return popup ? popup : top;
}

bool EventSystem::IsPointerOverGameObject() { return Raycast(Input::MousePosition()) != nullptr; }

PointerHandler* EventSystem::Selected() { return S().selected.Get(); }

void EventSystem::SetSelected(PointerHandler* handler) {
    auto& s = S();
    PointerHandler* old = s.selected.Get();
    if (old == handler) return;
    // Stored before the callbacks, so Selected() called from OnDeselect already returns the new
    // handler.
    s.selected = handler;
    if (old) old->OnDeselect();
    if (handler) handler->OnSelect();
}

void EventSystem::Process() {
    auto& s = S();
    auto& d = s.data;
    const Vector2 pos = Input::MousePosition();
    d.delta = pos - s.lastPosition;
    d.position = pos;
    s.lastPosition = pos;
    Widget* hit = Raycast(pos);
    GameObject* hitObject = hit ? &hit->Owner() : nullptr;

    // Enter and exit follow the handler under the pointer.
    PointerHandler* hover = FindHandler(hitObject, kPointerEnter | kPointerExit);
    if (hover != s.hover.Get()) {
        // The old handler gets its exit before the new one gets its enter. If it has been
        // destroyed, the handle gives null and no exit is sent.
        if (PointerHandler* old = s.hover.Get(); old && (old->Handles() & kPointerExit)) old->OnPointerExit(d);
        s.hover = hover;
        if (hover && (hover->Handles() & kPointerEnter)) hover->OnPointerEnter(d);
    }

    // One press at a time, of the left, right or middle button: the first that goes down
    // while none is held. Its events carry the button; it ends when that button goes up.
    bool pressed = false;
    for (int b = 0; b < 3 && s.button < 0; ++b)
        if (Input::GetMouseButtonDown(b)) s.button = b, pressed = true;
    const int held = s.button;
    d.button = held < 0 ? 0 : held;
    if (pressed) {
        d.pressPosition = pos;
        d.dragging = false;
        // A handler of the down event is preferred; the fallback lets one that handles just the
        // click, such as Dropdown, become the press target.
        PointerHandler* press = FindHandler(hitObject, kPointerDown);
        if (!press) press = FindHandler(hitObject, kPointerClick);
        s.press = press;
        d.pointerPress = ObjectOf(press);
        s.eligibleForClick = true;
        PointerHandler* focus = nullptr;
        for (GameObject* o = hitObject; o && !focus; o = o->Parent())
            for (std::size_t i = 0; i < o->ComponentCount() && !focus; ++i)
                if (auto* h = dynamic_cast<PointerHandler*>(&o->ComponentAt(i)); h && h->Selectable()) focus = h;
        // A press where nothing is selectable passes null here, which clears the focus; that is
        // how a click elsewhere closes a drop-down or ends a text edit.
        SetSelected(focus);
        if (press && (press->Handles() & kPointerDown)) press->OnPointerDown(d);
        PointerHandler* drag = FindHandler(hitObject, kBeginDrag | kDrag | kEndDrag);
        s.drag = drag;
        d.pointerDrag = ObjectOf(drag);
    }

    // The frame of the release counts too, so the last movement reaches the drag handler before
    // the drag ends.
    if (held >= 0 && (Input::GetMouseButton(held) || Input::GetMouseButtonUp(held))) {
        if (PointerHandler* drag = s.drag.Get()) {
            if (!d.dragging && (pos - d.pressPosition).Magnitude() >= kDragThreshold) {
                d.dragging = true;
                // A drag taken by another handler, such as a parent of the pressed one, cancels
                // the click. A handler that is itself both pressed and dragged stays eligible.
                if (s.press.Get() != drag) s.eligibleForClick = false;
                if (drag->Handles() & kBeginDrag) drag->OnBeginDrag(d);
            }
            if (d.dragging && (d.delta.x != 0 || d.delta.y != 0) && (drag->Handles() & kDrag)) drag->OnDrag(d);
        }
    }

    // The second test ends the press even when the button is found up without an up event in this
    // frame; otherwise s.button would stay set and block later presses.
    if (held >= 0 && (Input::GetMouseButtonUp(held) || !Input::GetMouseButton(held))) {
        PointerHandler* press = s.press.Get();
        if (press && (press->Handles() & kPointerUp)) press->OnPointerUp(d);
        PointerHandler* clickHere = FindHandler(hitObject, kPointerClick);
        if (press && clickHere == press && s.eligibleForClick) press->OnPointerClick(d);
        if (d.dragging) {
            // The drop comes before the end of the drag, and pointerDrag is cleared after both, so
            // the receiver can still read what was dragged.
            if (PointerHandler* drop = FindHandler(hitObject, kDrop)) drop->OnDrop(d);
            if (PointerHandler* drag = s.drag.Get(); drag && (drag->Handles() & kEndDrag)) drag->OnEndDrag(d);
        }
        s.press = nullptr;
        s.drag = nullptr;
        d.dragging = false;
        d.pointerDrag = d.pointerPress = nullptr;
        s.button = -1;
    }

    const Vector2 scroll = Input::ScrollDelta();
    if (scroll.x != 0 || scroll.y != 0) {
        d.scrollDelta = scroll;
        if (PointerHandler* h = FindHandler(hitObject, kScroll)) h->OnScroll(d);
    }
}

void EventSystem::Reset() {
    auto& s = S();
    // The token from Install identifies the overlay pass; zero means there is none to remove.
    if (s.passToken) Graphics::RemoveOverlayPass(s.passToken);
    s = State{};
}

}  // namespace engine
