/*
 * Both queries look up the main camera's box and the object's sprite renderer afresh, so a change
 * of main camera counts from the next call.
 */
#include "presentation/culling/CullingService.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"

namespace zarvo {

void CullingService::RegisterObject(engine::GameObject& spriteObject) {
    Ovra_CullingBox2D* box = Ovra_CullingBox2D::OnMainCamera();
    auto* renderer = spriteObject.GetComponentInChildren<engine::SpriteRenderer>();
    if (box && renderer) box->RegisterObject(renderer);
}

bool CullingService::IsVisible(const engine::GameObject& spriteObject) const {
    const Ovra_CullingBox2D* box = Ovra_CullingBox2D::OnMainCamera();
    const auto* renderer = spriteObject.GetComponentInChildren<engine::SpriteRenderer>();
    return box && renderer && box->IsRendererInCullingBox(renderer);
}

void CullingService::Install() {
    // Built at the first Install and kept until the program ends; a later call passes the same
    // object again.
    static CullingService service;
    SpriteCulling::Install(&service);
}

}  // namespace zarvo
