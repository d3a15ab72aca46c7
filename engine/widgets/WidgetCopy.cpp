/*
 * Duplicates a subtree of game objects in two passes. CopyObjects first makes an inactive copy of
 * each object and notes the pair in the remap's map; Copy then walks that map and runs the copier
 * registered for each component's type. Every object therefore has its copy before the first
 * copier runs. The active flags come last, the root's after the others. The table of copiers is
 * one static map for the whole process, filled with the built-in copiers on first use.
 */
#include "engine/widgets/WidgetCopy.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/EngineLog.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "engine/widgets/Slider.hpp"
#include "engine/widgets/Toggle.hpp"

namespace engine {
namespace {

// The fields of the Widget base. Only one copier runs per component, so the copier of a type
// derived from Widget has to call this itself, directly or through CopyLabel.
void CopyWidget(const Widget& from, Widget& to) {
    to.color = from.color;
    to.raycastTarget = from.raycastTarget;
}

// Shared by the copiers of Label, InputField and Dropdown, since the Label copier is not run for
// types derived from Label.
void CopyLabel(const Label& from, Label& to) {
    CopyWidget(from, to);
    to.text = from.text;
    to.fontSize = from.fontSize;
    to.alignment = from.alignment;
    to.wrap = from.wrap;
    to.outline = from.outline;
    to.outlineColor = from.outlineColor;
    to.bold = from.bold;
}

// The copiers name each field they carry over: a field added to one of these widgets keeps its
// default value in copies until it gets a line here.
void RegisterBuiltIns() {
    using Remap = WidgetCopy::Remap;
    WidgetCopy::Register<RectTransform>([](const RectTransform& from, RectTransform& to, const Remap&) {
        to.anchorMin = from.anchorMin;
        to.anchorMax = from.anchorMax;
        to.pivot = from.pivot;
        to.anchoredPosition = from.anchoredPosition;
        to.sizeDelta = from.sizeDelta;
        to.localScale = from.localScale;
    });
    WidgetCopy::Register<Canvas>([](const Canvas& from, Canvas& to, const Remap&) {
        to.referenceResolution = from.referenceResolution;
        to.matchWidthOrHeight = from.matchWidthOrHeight;
        to.sortingOrder = from.sortingOrder;
    });
    WidgetCopy::Register<CanvasGroup>([](const CanvasGroup& from, CanvasGroup& to, const Remap&) {
        to.alpha = from.alpha;
        to.interactable = from.interactable;
        to.blocksRaycasts = from.blocksRaycasts;
    });
    WidgetCopy::Register<Image>([](const Image& from, Image& to, const Remap&) {
        CopyWidget(from, to);
        to.sprite = from.sprite;
        to.fill = from.fill;
        to.fillAmount = from.fillAmount;
    });
    WidgetCopy::Register<Label>([](const Label& from, Label& to, const Remap&) { CopyLabel(from, to); });
    WidgetCopy::Register<LayoutGroup>([](const LayoutGroup& from, LayoutGroup& to, const Remap&) {
        to.axis = from.axis;
        to.spacing = from.spacing;
        to.padding = from.padding;
        to.wrapAfter = from.wrapAfter;
    });
    WidgetCopy::Register<InputField>([](const InputField& from, InputField& to, const Remap&) {
        CopyLabel(from, to);
        to.placeholder = from.placeholder;
        to.characterLimit = from.characterLimit;
        to.password = from.password;
        to.interactable = from.interactable;
    });
    WidgetCopy::Register<Dropdown>([](const Dropdown& from, Dropdown& to, const Remap&) {
        CopyLabel(from, to);
        to.options = from.options;
        to.listColor = from.listColor;
        to.interactable = from.interactable;
        // Set after the options, so that the setter finds the copied list already in place.
        to.SetValueWithoutNotify(from.Value());
    });
    WidgetCopy::Register<Button>([](const Button& from, Button& to, const Remap&) {
        to.interactable = from.interactable;
        to.normalColor = from.normalColor;
        to.highlightedColor = from.highlightedColor;
        to.pressedColor = from.pressedColor;
        to.disabledColor = from.disabledColor;
    });
    WidgetCopy::Register<Toggle>([](const Toggle& from, Toggle& to, const Remap& remap) {
        to.interactable = from.interactable;
        to.checkmark = remap(from.checkmark);
        to.SetIsOnWithoutNotify(from.IsOn());
    });
    WidgetCopy::Register<Slider>([](const Slider& from, Slider& to, const Remap& remap) {
        to.minValue = from.minValue;
        to.maxValue = from.maxValue;
        to.wholeNumbers = from.wholeNumbers;
        to.interactable = from.interactable;
        to.fill = remap(from.fill);
        // The limits and wholeNumbers are assigned first, so that the setter already works with
        // the copied range.
        to.SetValueWithoutNotify(from.Value());
    });
}

// Goes depth first: a copy must exist before its children, because it is passed to Create as their
// parent. Components are left to Copy.
GameObject& CopyObjects(const GameObject& original, GameObject* parent, std::map<const GameObject*, GameObject*>& map) {
    GameObject& copy = GameObject::Create(original.Name(), parent);
    copy.SetActive(false);  // filled before anything wakes
    copy.SetTag(original.Tag());
    copy.SetLayer(original.Layer());
    copy.SetLocalPosition(original.LocalPosition());
    copy.SetLocalRotation(original.LocalRotation());
    copy.SetLocalScale(original.LocalScale());
    // Copy reads this map twice, for the components and for the active flags, so an object without
    // an entry would stay bare and inactive.
    map[&original] = &copy;
    for (std::size_t i = 0; i < original.ChildCount(); ++i) CopyObjects(original.Child(i), &copy, map);
    return copy;
}

}  // namespace

std::map<std::type_index, WidgetCopy::AnyCopier>& WidgetCopy::Copiers() {
    static std::map<std::type_index, AnyCopier> copiers;
    static bool builtIns = false;
    if (!builtIns) {
        // Set before the call because RegisterBuiltIns comes back here through Register; with the
        // flag still false that would recurse without end. As the built-in copiers are in place
        // before any caller gets the map, a later Register for the same type replaces them.
        builtIns = true;
        RegisterBuiltIns();
    }
    return copiers;
}

GameObject& WidgetCopy::Copy(const GameObject& original, GameObject* parent) {
    auto& copiers = Copiers();
    Remap remap;
    GameObject& root = CopyObjects(original, parent, remap.objects_);
    // Kept across calls, so a list that copies one template 100 times logs a missing copier once,
    // not 100 times.
    static std::set<std::string> reported;
    for (const auto& [from, to] : remap.objects_) {
        for (std::size_t i = 0; i < from->ComponentCount(); ++i) {
            const Component& component = from->ComponentAt(i);
            if (component.IsDestroyed()) continue;
            // typeid of a reference gives the object's dynamic type and the lookup is exact: an
            // InputField finds its own copier, never Label's, and a derived type without an entry
            // is left out.
            auto it = copiers.find(std::type_index(typeid(component)));
            if (it == copiers.end()) {
                if (reported.insert(component.TypeName()).second)
                    EngineLog::Warn("A widget copy leaves out the component " + component.TypeName() +
                                    ", which has no copier");
                continue;
            }
            it->second(component, *to, remap);
        }
    }
    // The inner flags while the root is still inactive; the root's flag wakes the copy at once.
    std::vector<std::pair<GameObject*, bool>> flags;
    // The flags are read from the originals, as every copy is still inactive. With an active root
    // and one inactive child, the child is set to false first and the root to true after it.
    for (const auto& [from, to] : remap.objects_) flags.emplace_back(to, from->ActiveSelf());
    for (auto& [object, active] : flags)
        if (object != &root) object->SetActive(active);
    root.SetActive(original.ActiveSelf());
    return root;
}

}  // namespace engine
