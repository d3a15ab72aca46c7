/*
 * Projects world positions onto a flat rectangle, using the camera for its zoom alone. One scale,
 * taken from the rectangle's height, serves both axes, so distances are not distorted in a wide or
 * narrow widget.
 */
#include "ui/panels/MinimapView.hpp"

#include <cmath>

#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "player/Player.hpp"
#include "ui/kit/ClientUtils.hpp"

namespace zarvo {
namespace {

engine::Color DotColour(const Entity& entity, const Player& local) {
    // Tested before the kind, since the local player is a Player too and would otherwise get the
    // other players' colour.
    if (&entity == &local) return engine::Color::White();
    switch (entity.Kind()) {
        case EntityKind::Player:
            return {0.3f, 0.9f, 0.95f, 1};
        case EntityKind::Monster:
            return {0.95f, 0.25f, 0.2f, 1};
        case EntityKind::Npc:
            return {0.35f, 0.9f, 0.35f, 1};
        case EntityKind::Pet:
            return {0.95f, 0.85f, 0.25f, 1};
        case EntityKind::Other:
            break;
    }
    return {0.7f, 0.7f, 0.7f, 1};
}

}  // namespace

void MinimapView::DrawWidget(const engine::WidgetDraw& d) {
    const Player* local = ClientUtils::ClientLocalPlayer();
    if (!local || !minimapCamera || minimapCamera->orthographicSize <= 0 || d.rect.h <= 0) return;
    // A rectangle 200 high with orthographic size 10 gives 200 / 20 = 10 pixels per unit; the
    // checks above rule out a division by zero.
    const float pixelsPerUnit = d.rect.h / (2 * minimapCamera->orthographicSize);
    const engine::Vector2 centre{d.rect.x + d.rect.w / 2, d.rect.y + d.rect.h / 2};
    const engine::Vector2 origin = local->Position2D();
    const float dot = dotSize * d.scale;
    const auto draw = [&](const Entity& e) {
        const engine::Vector2 offset = e.Position2D() - origin;
        // World y grows upwards and screen y downwards, hence the minus: 3 units up is 30 pixels
        // less at that scale.
        const float x = centre.x + offset.x * pixelsPerUnit, y = centre.y - offset.y * pixelsPerUnit;
        // Tests the dot's centre, so a dot at the edge may stick out by half its size.
        if (std::fabs(x - centre.x) > d.rect.w / 2 || std::fabs(y - centre.y) > d.rect.h / 2) return;
        engine::Color c = DotColour(e, *local);
        c.a *= d.alpha;
        d.backend.FillRect({x - dot / 2, y - dot / 2, dot, dot}, c);
    };
    for (const Entity* e : engine::SceneManager::FindObjectsOfType<Entity>())
        if (e != local && e->health() > 0) draw(*e);
    draw(*local);  // on top of everything
}

}  // namespace zarvo
