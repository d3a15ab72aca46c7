/*
 * Keeps one process-wide list of enabled renderers and turns it into each frame's drawing order.
 * OnEnable and OnDisable maintain the list, and the destructor removes the entry as well, so no
 * pointer to a destroyed renderer stays behind. Visible filters and sorts a copy, which leaves the
 * list itself untouched.
 */
#include "engine/render/Renderer.hpp"

#include <algorithm>

#include "engine/render/Graphics.hpp"

namespace engine {
namespace {

std::vector<Renderer*>& EnabledList() {
    static std::vector<Renderer*> list;
    return list;
}
unsigned long long serial = 0;

void Remove(Renderer* r) {
    auto& list = EnabledList();
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

}  // namespace

Renderer::~Renderer() { Remove(this); }

void Renderer::OnEnable() {
    enabledSerial_ = ++serial;
    // Removing first keeps a renderer that is enabled twice from being listed, and so drawn,
    // twice.
    Remove(this);
    EnabledList().push_back(this);
}

void Renderer::OnDisable() { Remove(this); }

std::vector<Renderer*> Renderer::Visible() {
    // The sort keys are taken once per renderer, not once per comparison.
    struct Keyed {
        int layer;
        int order;
        unsigned long long serial;
        Renderer* renderer;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(EnabledList().size());
    for (Renderer* r : EnabledList())
        if (r->IsActiveAndEnabled())
            keyed.push_back({Graphics::SortingLayerIndex(r->sortingLayerName), r->sortingOrder, r->enabledSerial_, r});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        // Serials are unique, so ties cannot remain and an unstable sort is enough.
        return a.serial < b.serial;
    });
    std::vector<Renderer*> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) out.push_back(k.renderer);
    return out;
}

}  // namespace engine
