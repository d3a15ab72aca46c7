/*
 * Provides the helpers panels use on widget objects: matching a parent's child count to a number,
 * placing widgets by screen pixels, finding sprites and writing into widgets that may be null. No
 * state is kept here; the functions act on the objects passed in or on the engine's input,
 * selection and sprite services. PlaceAt and MoveBy share ScaleOf to turn screen pixels into
 * canvas units, and BalanceInstances uses NameSlots to name the slots of new copies.
 */
#include "ui/kit/UIUtils.hpp"

#include <cctype>
#include <utility>

#include "engine/base/EngineLog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "engine/widgets/Slider.hpp"
#include "engine/widgets/Widget.hpp"
#include "ui/kit/UIDragAndDropable.hpp"

namespace zarvo {
namespace {
// Declared early because BalanceInstances calls it before its definition below.
void NameSlots(engine::GameObject& object, const std::string& index);
}  // namespace

std::size_t UIUtils::BalanceInstances(const std::string& objectTemplate, std::size_t amount,
                                      engine::GameObject& parent) {
    while (parent.ChildCount() < amount) {
        std::string error;
        const std::size_t index = parent.ChildCount();
        engine::GameObject* copy = engine::SceneReader::Instantiate(objectTemplate, parent.Position(), error, &parent);
        if (!copy) {
            engine::EngineLog::Error("BalanceInstances: " + error);
            // A failed copy leaves the child count unchanged, so without this break the loop would
            // not end.
            break;
        }
        NameSlots(*copy, std::to_string(index));
    }
    while (parent.ChildCount() > amount) {
        // Out of the parent now, so the count and the indices are right within this frame.
        engine::GameObject& last = parent.Child(parent.ChildCount() - 1);
        last.SetActive(false);
        last.SetParent(nullptr);
        engine::Destroy(last);
    }
    return parent.ChildCount();
}

bool UIUtils::AnyInputActive() {
    // The cast gives null when nothing or another kind of widget is selected, which reads as no
    // active input.
    auto* field = dynamic_cast<engine::InputField*>(engine::EventSystem::Selected());
    return field && field->IsFocused();
}

void UIUtils::DeselectCarefully() {
    for (int button = 0; button < 3; ++button)
        if (engine::Input::GetMouseButton(button)) return;
    engine::EventSystem::SetSelected(nullptr);
}

namespace {

// Walks the whole subtree and gives every drag-and-drop object in it the same name: the third
// copy's slots become "2".
void NameSlots(engine::GameObject& object, const std::string& index) {
    if (object.GetComponent<UIDragAndDropable>()) object.SetName(index);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) NameSlots(object.Child(i), index);
}

// Screen pixels per canvas unit, used as a divisor; without a canvas or with a scale of zero or
// less it is 1.
float ScaleOf(const engine::GameObject& widget) {
    const auto* canvas = widget.GetComponentInParent<engine::Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    return scale > 0 ? scale : 1.0f;
}

}  // namespace

engine::GameObject* UIUtils::TopCanvas(const engine::GameObject& widget) {
    engine::GameObject* top = nullptr;
    // The walk goes on to the root instead of stopping at the first canvas, so the last one found
    // is the outermost.
    for (auto* o = const_cast<engine::GameObject*>(&widget); o; o = o->Parent())
        if (o->GetComponent<engine::Canvas>()) top = o;
    return top;
}

void UIUtils::IgnorePointer(engine::GameObject& root) {
    for (auto* w : root.GetComponents<engine::Widget>()) w->raycastTarget = false;
    for (std::size_t i = 0; i < root.ChildCount(); ++i) IgnorePointer(root.Child(i));
}

void UIUtils::PlaceAt(engine::GameObject& widget, engine::Vector2 screenPoint) {
    auto* rect = widget.GetComponent<engine::RectTransform>();
    if (!rect) return;
    const float scale = ScaleOf(widget);
    // With both anchors at one corner of the parent and the pivot at the widget's centre,
    // anchoredPosition is the centre's distance from that corner. At scale 2 the point (800, 600)
    // becomes (400, 300).
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {screenPoint.x / scale, screenPoint.y / scale};
}

void UIUtils::MoveBy(engine::GameObject& widget, engine::Vector2 screenDelta) {
    auto* rect = widget.GetComponent<engine::RectTransform>();
    if (!rect) return;
    const float scale = ScaleOf(widget);
    rect->anchoredPosition = rect->anchoredPosition + engine::Vector2{screenDelta.x / scale, screenDelta.y / scale};
}

void UIUtils::SetText(engine::Label* label, std::string text) {
    if (label) label->text = std::move(text);
}

void UIUtils::SetSlider(engine::Slider* slider, float value, float maxValue) {
    if (!slider) return;
    slider->maxValue = maxValue;
    slider->SetValueWithoutNotify(value);
}

void UIUtils::SetShown(engine::GameObject* object, bool shown) {
    // SetActive is skipped when the state already matches, so repeated calls cause no repeated
    // activation.
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

engine::Label* UIUtils::FirstLabel(engine::GameObject* object) {
    return object ? object->GetComponentInChildren<engine::Label>(true) : nullptr;
}

std::string UIUtils::IconPath(const std::string& image) {
    return image.empty() ? std::string() : "sprites/" + image + ".png";
}

engine::SpriteRef UIUtils::ClassIcon(const std::string& icon) {
    static constexpr const char* kIconAtlas = "sprites/icons.json";
    if (icon.empty()) return nullptr;
    // Once the atlas is located its answer is final: an icon missing from it does not fall back to
    // the class sheet.
    if (engine::Resources::Locate(kIconAtlas)) return engine::SpriteLibrary::Find(kIconAtlas, icon);
    std::string lower = icon;
    // std::tolower needs a value in the unsigned char range, and a plain char may be negative.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string sheet = "sprites/" + lower + ".json";
    if (!engine::Resources::Locate(sheet)) return nullptr;
    // "Mage" looks for mage_idle_down_0 in sprites/mage.json, then takes the sheet's first sprite
    // if that frame is missing.
    if (auto frame = engine::SpriteLibrary::Find(sheet, lower + "_idle_down_0")) return frame;
    const auto& all = engine::SpriteLibrary::Load(sheet);
    return all.empty() ? nullptr : all.front();
}

void UIUtils::SetSprite(engine::Image* image, const std::string& resourcePath) {
    if (!image) return;
    if (resourcePath.empty()) {
        image->sprite = nullptr;
        return;
    }
    const auto& sprites = engine::SpriteLibrary::Load(resourcePath);
    image->sprite = sprites.empty() ? nullptr : sprites.front();
}

}  // namespace zarvo
