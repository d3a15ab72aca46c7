#include "engine/RegisterClientComponents.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/render/Tilemap.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace engine {
namespace {

Color FromVector(Vector3 v) { return {v.x, v.y, v.z, 1}; }

}  // namespace

void RegisterClientComponents() {
    ComponentRegistry::Register<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field<Vector3>("background", [](Camera& c, Vector3 v) { c.backgroundColor = FromVector(v); });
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
    ComponentRegistry::Register<Image>("Image")
        .Field<Vector3>("color", [](Image& i, Vector3 v) { i.color = FromVector(v); })
        .Field<std::string>("sprite", [](Image& i, const std::string& p) {
            const auto& all = SpriteLibrary::Load(p);
            i.sprite = all.empty() ? nullptr : all.front();
        });
    ComponentRegistry::Register<Label>("Label")
        .Field("text", &Label::text)
        .Field("fontSize", &Label::fontSize)
        .Field("outline", &Label::outline)
        .Field<Vector3>("color", [](Label& l, Vector3 v) { l.color = FromVector(v); });
}

}  // namespace engine
