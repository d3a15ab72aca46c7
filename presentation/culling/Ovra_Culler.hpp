#pragma once
// What the sprite cullers share: the registered set (weak handles in registration order,
// each renderer once), the registration rules (tag, layer mask, a "_Color" material, a
// live renderer), the list of renderers found in view, and the in-view and out-of-view
// steps of a check. A destroyed renderer leaves the set at the next check. The two lists
// are read by callers but changed only through the operations here.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/render/Plane.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Tracked.hpp"

namespace zarvo {

class Ovra_FadeManager;

class Ovra_Culler : public engine::Component, public engine::Tracked {
public:
    static constexpr std::int32_t m_defaultMask = 1;

    engine::GameObject* m_parentRootTransform = nullptr;
    std::vector<std::string> m_tagsToCull;
    std::int32_t m_layerMask = m_defaultMask;
    float m_cullingCheckRateInSeconds = 0.03f;
    bool m_enableFading = true;
    float m_fadingInSpeed = 2;
    float m_fadingOutSpeed = 5;
    bool m_disableObject = false;

    using Handle = engine::WeakHandle<engine::Renderer>;
    std::vector<Handle> m_activeRenderers;
    std::vector<Handle> m_renderObjects;
    engine::GameObject* m_transform = nullptr;
    engine::FrustumPlanes m_frustumPlanes{};

    // Registration of any renderer, by the rules above; the cullers' typed RegisterObject
    // calls it.
    void RegisterRenderer(engine::Renderer* r);
    // Removes every entry equal to `r`; a null `r` removes every destroyed entry.
    void UnregisterRenderer(engine::Renderer* r);
    bool IsRendererActive(const engine::Renderer* r) const;
    std::size_t RegisteredCount() const { return m_renderObjects.size(); }

    static void ForceQuit();
    // The meeting point of three planes.
    static engine::Vector3 Plane3Intersect(const engine::Plane& p1, const engine::Plane& p2, const engine::Plane& p3) {
        return engine::Plane3Intersect(p1, p2, p3);
    }
    // Debug lines of a camera's view volume for one frame: near in red, far in blue, the
    // edges between them in yellow.
    static void DrawFrustum(const engine::FrustumPlanes& planes);

protected:
    static constexpr const char* kMissingRootText =
        "Parent Root Transform is missing! \n This field needs a root game object from your hierarchy, e.g. _World "
        "or _Scene";
    // The sprite renderers of an object and its active descendants (none for no object).
    static std::vector<engine::Renderer*> SpritesBelow(engine::GameObject* root);
    // Start-up common to the cullers: the missing-root error, the default tag list and
    // the registration of the root's renderers (`renderers` picks which).
    void RegisterRoot(const std::vector<engine::Renderer*>& renderers, const char* missingRootText);
    // The renderers that still exist, after the dead ones have left the set.
    std::vector<engine::Renderer*> LiveRenderers();
    Ovra_FadeManager& FadeOf(engine::Renderer& r) const;
    void ShowInView(engine::Renderer& r);
    // Hides a renderer out of view; `keepObjectActive` leaves the object active.
    void HideOutOfView(engine::Renderer& r, bool keepObjectActive);
    void MarkActive(engine::Renderer& r, bool active);
    void ClearActive() {
        m_activeRenderers.clear();
        active_.clear();
    }
    static bool Exists(const Handle& h);

private:
    // Serials of the entries of m_renderObjects and m_activeRenderers, for membership tests
    // in constant time.
    std::unordered_set<std::uint64_t> registered_;
    std::unordered_set<std::uint64_t> active_;
};

}  // namespace zarvo
