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
    Remove(this);
    EnabledList().push_back(this);
}

void Renderer::OnDisable() { Remove(this); }

std::vector<Renderer*> Renderer::Visible() {
    std::vector<Renderer*> out;
    for (Renderer* r : EnabledList())
        if (r->IsActiveAndEnabled()) out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const Renderer* a, const Renderer* b) {
        const int la = Graphics::SortingLayerIndex(a->sortingLayerName);
        const int lb = Graphics::SortingLayerIndex(b->sortingLayerName);
        if (la != lb) return la < lb;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enabledSerial_ < b->enabledSerial_;
    });
    return out;
}

}  // namespace engine
