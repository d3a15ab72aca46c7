/*
 * Ties the sprites of one object to the lifetime of that object, keeping the list collected in
 * Awake for use again in OnDestroy.
 */
#include "presentation/culling/Ovra_DynaCull2D.hpp"

namespace zarvo {
namespace {
void Collect(engine::GameObject& o, std::vector<engine::WeakHandle<engine::Renderer>>& out) {
    for (auto* sr : o.GetComponents<engine::SpriteRenderer>()) out.emplace_back(sr);
    for (std::size_t i = 0; i < o.ChildCount(); ++i) Collect(o.Child(i), out);
}
}  // namespace

void Ovra_DynaCull2D::Awake() {
    auto* box = Ovra_CullingBox2D::OnMainCamera();
    cullingBox2D = box;
    spr2D.clear();
    Collect(Owner(), spr2D);
    if (box && box->Enabled())
        for (auto& h : spr2D) box->RegisterRenderer(h.Get());
}

void Ovra_DynaCull2D::OnDestroy() {
    Ovra_Culler* box = cullingBox2D.Get();
    // The weak handle yields null when the box was destroyed first, and then there is nothing to
    // unregister from.
    if (!box || !box->Enabled()) return;
    for (auto& h : spr2D) box->UnregisterRenderer(h.Get());
}

}  // namespace zarvo
