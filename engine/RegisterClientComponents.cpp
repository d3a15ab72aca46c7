/*
 * Tells the component registry which component types a scene can name and which of their fields it
 * can set. Each registration returns a builder, and the calls chained on it tie a scene key either
 * to a data member or to a setter function. The setters cover values that need a conversion, a
 * range check, a lookup by name or a method of the component. No state is kept here;
 * RegisterComponentTypes makes the call.
 */
#include "engine/RegisterClientComponents.hpp"

#include <algorithm>

#include "engine/audio/AudioSource.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/render/Tilemap.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "engine/widgets/RectMask.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "engine/widgets/Slider.hpp"
#include "engine/widgets/Toggle.hpp"
#include "engine/widgets/TouchJoystick.hpp"

namespace engine {
namespace {

// Scene colors come as three numbers, so alpha is set to 1: (1, 0.5, 0) becomes an opaque orange.
// A color set through this also resets an alpha set earlier.
Color FromVector(Vector3 v) { return {v.x, v.y, v.z, 1}; }

// A scene setter of an enumeration given as its number, 0 to last; other numbers keep the
// value, with a warning.
template <class T, class E>
auto EnumSetter(const char* name, E T::*field, int last) {
    // The returned setter outlives this call, so it captures by value. Just the pointer in name is
    // copied, not its text, which is why callers pass string literals. With last = 2, a value of 2
    // is cast and stored, while 3 leaves the field alone and logs "Image fill 3 is not 0 to 2;
    // kept". The check comes before the cast because the cast itself would not refuse an
    // undeclared number.
    return [name, field, last](T& t, std::int32_t v) {
        if (v >= 0 && v <= last)
            t.*field = static_cast<E>(v);
        else
            EngineLog::Warn(std::string(name) + " " + std::to_string(v) + " is not 0 to " + std::to_string(last) +
                            "; kept");
    };
}

}  // namespace

// The string keys are what scene data refers to: renaming a C++ member needs no scene change as
// long as its key stays, but changing a key breaks the scenes that use it. A member pointer
// carries its value type; a lambda setter needs it spelled out, as in Field<Vector3>.
void RegisterClientComponents() {
    ComponentRegistry::Register<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field<Vector3>("background", [](Camera& c, Vector3 v) { c.backgroundColor = FromVector(v); });
    // The color is written into the renderer's material, under Material::kColor, not into a field
    // of the renderer.
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer")
        .Field<std::string>("mesh", [](MeshRenderer& r, const std::string& name) { r.SetShape(name); })
        .Field<Vector3>("size", [](MeshRenderer& r, Vector3 size) { r.SetSize(size); })
        .Field<Vector3>("color",
                        [](MeshRenderer& r, Vector3 v) { r.GetMaterial().SetColor(Material::kColor, FromVector(v)); })
        .Field<std::string>("sprite",
                            [](MeshRenderer& r, const std::string& p) {
                                // The path has the form SHEET#NAME, split at the first '#':
                                // "props#crate" looks up "crate" in "props", and "props#a#b" looks
                                // up "a#b". A path without '#' clears the sprite rather than
                                // picking a default.
                                const auto hash = p.find('#');
                                r.sprite = hash == std::string::npos
                                               ? nullptr
                                               : SpriteLibrary::Find(p.substr(0, hash), p.substr(hash + 1));
                            })
        .Field("sortingOrder", &MeshRenderer::sortingOrder)
        .Field("doubleSided", &MeshRenderer::doubleSided)
        .Field("lit", &MeshRenderer::lit);
    // Sprite renderers, tilemaps and texts share the keys sortingLayer and sortingOrder, so a
    // scene orders all three in the same terms.
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer")
        .Field<std::string>("sprite", [](SpriteRenderer& r, const std::string& p) { r.SetSpriteByPath(p); })
        .Field("sortingLayer", &SpriteRenderer::sortingLayerName)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("scale", &SpriteRenderer::scale);
    ComponentRegistry::Register<Animator>("Animator")
        .Field<std::string>("controller", [](Animator& a, const std::string& p) { a.SetControllerPath(p); });
    ComponentRegistry::Register<Tilemap>("Tilemap")
        .Field<std::string>("map", [](Tilemap& t, const std::string& p) { t.LoadFromContent(p); })
        .Field("sortingLayer", &Tilemap::sortingLayerName)
        .Field("sortingOrder", &Tilemap::sortingOrder);
    ComponentRegistry::Register<TextRenderer>("TextRenderer")
        .Field("text", &TextRenderer::text)
        .Field("fontSize", &TextRenderer::fontSize)
        .Field("wrapWidth", &TextRenderer::wrapWidth)
        .Field("outline", &TextRenderer::outline)
        .Field("sortingLayer", &TextRenderer::sortingLayerName)
        .Field("sortingOrder", &TextRenderer::sortingOrder);
    // The clip is looked up by name at once; a missing one gives null, with which Play does
    // nothing. Volume goes through SetVolume, which raises negatives to 0 and updates voices
    // already playing.
    ComponentRegistry::Register<AudioSource>("AudioSource")
        .Field<std::string>("clip", [](AudioSource& s, const std::string& n) { s.clip = AudioClip::Find(n); })
        .Field("loop", &AudioSource::loop)
        .Field<float>("volume", [](AudioSource& s, float v) { s.SetVolume(v); });
    ComponentRegistry::Register<Canvas>("Canvas")
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
    ComponentRegistry::Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    // Color and alpha write the same Color. Since color sets alpha to 1, a half-transparent image
    // needs alpha applied after color; the other order ends opaque. Alpha is clamped, so 1.5
    // becomes 1.
    ComponentRegistry::Register<Image>("Image")
        .Field<Vector3>("color", [](Image& i, Vector3 v) { i.color = FromVector(v); })
        .Field<float>("alpha", [](Image& i, float a) { i.color.a = std::clamp(a, 0.0f, 1.0f); })
        .Field<std::int32_t>("fill", EnumSetter("Image fill", &Image::fill, 2))
        .Field("fillAmount", &Image::fillAmount)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field<std::string>("sprite", [](Image& i, const std::string& p) {
            // Takes the first sprite of what was loaded, where MeshRenderer's key names one. The
            // empty check is needed because front() on an empty list is undefined.
            const auto& all = SpriteLibrary::Load(p);
            i.sprite = all.empty() ? nullptr : all.front();
        });
    // Alignment accepts nine numbers, 0 to 8; the bound must grow with the enumeration, or new
    // values are refused.
    ComponentRegistry::Register<Label>("Label")
        .Field("text", &Label::text)
        .Field("fontSize", &Label::fontSize)
        .Field("outline", &Label::outline)
        .Field("bold", &Label::bold)
        .Field("wrap", &Label::wrap)
        .Field("raycastTarget", &Label::raycastTarget)
        .Field<std::int32_t>("alignment", EnumSetter("Label alignment", &Label::alignment, 8))
        .Field<Vector3>("color", [](Label& l, Vector3 v) { l.color = FromVector(v); });
    ComponentRegistry::Register<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field<Vector3>("normalColor", [](Button& b, Vector3 v) { b.normalColor = FromVector(v); })
        .Field<Vector3>("highlightedColor", [](Button& b, Vector3 v) { b.highlightedColor = FromVector(v); })
        .Field<Vector3>("pressedColor", [](Button& b, Vector3 v) { b.pressedColor = FromVector(v); })
        .Field<Vector3>("disabledColor", [](Button& b, Vector3 v) { b.disabledColor = FromVector(v); });
    // Like the slider's value and the input field's text below, isOn is set through a
    // WithoutNotify method, which keeps loading a scene apart from a change that listeners should
    // hear about.
    ComponentRegistry::Register<Toggle>("Toggle")
        .Field("interactable", &Toggle::interactable)
        .Field("checkmark", &Toggle::checkmark)
        .Field<bool>("isOn", [](Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); });
    ComponentRegistry::Register<Slider>("Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("fill", &Slider::fill)
        .Field<float>("value", [](Slider& s, float v) { s.SetValueWithoutNotify(v); });
    ComponentRegistry::Register<InputField>("InputField")
        .Field<std::string>("text", [](InputField& f, const std::string& v) { f.SetTextWithoutNotify(v); })
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("password", &InputField::password)
        .Field("interactable", &InputField::interactable)
        .Field("fontSize", &InputField::fontSize)
        .Field<Vector3>("color", [](InputField& f, Vector3 v) { f.color = FromVector(v); });
    ComponentRegistry::Register<Dropdown>("Dropdown")
        .Field("options", &Dropdown::options)
        .Field("fontSize", &Dropdown::fontSize)
        .Field("interactable", &Dropdown::interactable)
        .Field<Vector3>("color", [](Dropdown& d, Vector3 v) { d.color = FromVector(v); });
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // It has no fields to set here, but must still be registered for a scene to name it.
    ComponentRegistry::Register<RectMask>("RectMask");
    ComponentRegistry::Register<TouchJoystick>("TouchJoystick").Field("knob", &TouchJoystick::knob);
    ComponentRegistry::Register<LayoutGroup>("LayoutGroup")
        .Field<std::int32_t>("axis", EnumSetter("LayoutGroup axis", &LayoutGroup::axis, 1))
        .Field("spacing", &LayoutGroup::spacing)
        .Field("padding", &LayoutGroup::padding)
        .Field("wrapAfter", &LayoutGroup::wrapAfter);
}

}  // namespace engine
