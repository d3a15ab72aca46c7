/*
 * Keeps two handle lists, registered and in view, each paired with a set of serials for quick
 * membership tests, so a change has to touch both halves of a pair. Registration fills the first
 * pair and makes sure the object has a fade component. A check takes the live entries from
 * LiveRenderers and passes them to ShowInView or HideOutOfView, which drive the fade and update
 * the second pair through MarkActive.
 */
#include "presentation/culling/Ovra_Culler.hpp"

#include <algorithm>

#include "engine/app/Application.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "framework/logging/Logs.hpp"
#include "presentation/culling/Ovra_FadeManager.hpp"

namespace zarvo {

bool Ovra_Culler::Exists(const Handle& h) {
    const engine::Renderer* r = h.Get();
    return r && !r->IsDestroyed();
}

void Ovra_Culler::RegisterRenderer(engine::Renderer* sr) {
    if (!sr || sr->IsDestroyed()) return;
    for (const std::string& tag : m_tagsToCull) {
        if (!sr->Owner().CompareTag(tag)) continue;
        const int layer = sr->Owner().Layer();
        // One bit per layer: a mask of 5 (binary 101) accepts layers 0 and 2, the default of 1
        // only layer 0.
        if ((m_layerMask & (1 << layer)) == 0) continue;
        if (!sr->GetMaterial().HasProperty(engine::Material::kColor)) continue;
        // A repeated registration adds no second entry, but still refreshes the fade speeds and
        // visibility below.
        if (registered_.insert(sr->Serial()).second) m_renderObjects.emplace_back(sr);
        auto* fade = sr->GetComponent<Ovra_FadeManager>();
        if (!fade) fade = &sr->Owner().AddComponent<Ovra_FadeManager>();
        fade->fadingInSpeed = m_fadingInSpeed;
        fade->fadingOutSpeed = m_fadingOutSpeed;
        if (m_enableFading)
            fade->SetVisible();
        else
            sr->SetEnabled(false);
    }
}

void Ovra_Culler::UnregisterRenderer(engine::Renderer* r) {
    const bool dead = !r || r->IsDestroyed();
    std::erase_if(m_renderObjects, [&](const Handle& h) {
        const bool gone = dead ? !Exists(h) : h.Get() == r;
        if (gone) registered_.erase(h.Serial());
        return gone;
    });
}

bool Ovra_Culler::IsRendererActive(const engine::Renderer* r) const {
    return r && active_.count(r->Serial()) > 0 && Handle(const_cast<engine::Renderer*>(r)).Get() == r;
}

void Ovra_Culler::ForceQuit() { engine::Application::RequestQuit(); }

void Ovra_Culler::DrawFrustum(const engine::FrustumPlanes& in) {
    engine::FrustumPlanes p = in;
    // Corner i is where sides i and i + 1 meet, so neighbours in the array must be neighbours in
    // space. Unswapped, left and right would be paired, which are parallel in an orthographic view
    // and have no meeting point.
    std::swap(p[1], p[2]);  // left, bottom, right, top: the sides follow each other round the view
    engine::Vector3 nearCorners[4], farCorners[4];
    for (int i = 0; i < 4; ++i) {
        nearCorners[i] = Plane3Intersect(p[4], p[i], p[(i + 1) % 4]);
        farCorners[i] = Plane3Intersect(p[5], p[i], p[(i + 1) % 4]);
    }
    for (int i = 0; i < 4; ++i) {
        engine::DebugDraw::Line(nearCorners[i], nearCorners[(i + 1) % 4], engine::Color::Red());
        engine::DebugDraw::Line(farCorners[i], farCorners[(i + 1) % 4], engine::Color::Blue());
        engine::DebugDraw::Line(nearCorners[i], farCorners[i], engine::Color::Yellow());
    }
}

// A root without children yields nothing, even if it carries a sprite itself. An inactive object
// drops its whole subtree.
std::vector<engine::Renderer*> Ovra_Culler::SpritesBelow(engine::GameObject* root) {
    std::vector<engine::Renderer*> out;
    auto walk = [&out](auto& self, engine::GameObject& o) -> void {
        if (!o.ActiveInHierarchy()) return;
        for (auto* sr : o.GetComponents<engine::SpriteRenderer>()) out.push_back(sr);
        for (std::size_t i = 0; i < o.ChildCount(); ++i) self(self, o.Child(i));
    };
    if (root && root->ChildCount() > 0) walk(walk, *root);
    return out;
}

void Ovra_Culler::RegisterRoot(const std::vector<engine::Renderer*>& renderers, const char* missingRootText) {
    if (!m_parentRootTransform) {
        Logs::Error(missingRootText);
        ForceQuit();
    }
    // RegisterRenderer accepts nothing while the tag list is empty, so the default has to be in
    // place before the loop.
    if (m_tagsToCull.empty()) m_tagsToCull = {"Untagged"};
    for (engine::Renderer* r : renderers) RegisterRenderer(r);
}

std::vector<engine::Renderer*> Ovra_Culler::LiveRenderers() {
    auto prune = [](std::vector<Handle>& list, std::unordered_set<std::uint64_t>& serials) {
        std::erase_if(list, [&](const Handle& h) {
            // The serial is still readable from a handle whose target is gone, which lets the set
            // follow the list.
            if (h.Get()) return false;
            serials.erase(h.Serial());
            return true;
        });
    };
    prune(m_renderObjects, registered_);
    prune(m_activeRenderers, active_);
    std::vector<engine::Renderer*> live;
    // A renderer marked destroyed whose handle still resolves stays in the list for now and is
    // merely left out of the result.
    for (const Handle& h : m_renderObjects)
        if (Exists(h)) live.push_back(h.Get());
    return live;
}

Ovra_FadeManager& Ovra_Culler::FadeOf(engine::Renderer& r) const {
    auto* fade = r.GetComponent<Ovra_FadeManager>();
    return fade ? *fade : r.Owner().AddComponent<Ovra_FadeManager>();
}

void Ovra_Culler::ShowInView(engine::Renderer& r) {
    if (m_disableObject) r.Owner().SetActive(true);
    Ovra_FadeManager& fade = FadeOf(r);
    if (m_enableFading) {
        // Copied at each check in view, so a changed speed reaches renderers that are already
        // registered.
        fade.fadingInSpeed = m_fadingInSpeed;
        fade.SetVisible();
    } else {
        fade.SetVisibleImmediately();
    }
    MarkActive(r, true);
}

void Ovra_Culler::HideOutOfView(engine::Renderer& r, bool keepObjectActive) {
    Ovra_FadeManager& fade = FadeOf(r);
    if (m_enableFading) {
        fade.fadingOutSpeed = m_fadingOutSpeed;
        fade.SetInvisible();
    } else {
        fade.SetInvisibleImmediately();
    }
    if (m_disableObject && !keepObjectActive) r.Owner().SetActive(false);
    // The mark goes at once, even while the fade-out is still running.
    MarkActive(r, false);
}

void Ovra_Culler::MarkActive(engine::Renderer& r, bool active) {
    if (active) {
        if (active_.insert(r.Serial()).second) m_activeRenderers.emplace_back(&r);
    } else if (active_.erase(r.Serial())) {
        const Handle h(&r);
        // The serial was in the set, so the search finds an entry; erasing at end() would be
        // undefined behaviour.
        m_activeRenderers.erase(std::find(m_activeRenderers.begin(), m_activeRenderers.end(), h));
    }
}

}  // namespace zarvo
