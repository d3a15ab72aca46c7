#pragma once
// A portal of a world-demo zone: a 3D trigger (a trigger collider on its object) that sends
// the coin-game player who walks into it to another zone. On the zone's server, a player
// object (MiniPlayerController) that enters it is looked up among the zone room's players by
// its Name (the user name) and handed to WorldDemoZoneRoom::TeleportPlayerToAnotherZone with
// ZoneId and NewPosition; a player of no room, or a scene without a zone room, is left alone.
//
// Where there is a window (no -kelDestroyUi), from the first frame a label made from
// PortalNameTemplate (its first text set to Title, "Portal" when the title is empty) hangs
// 30 screen units above the portal on the main camera's screen. Main loop only.
#include <optional>
#include <string>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "engine/physics3d/ITriggerListener3D.hpp"

namespace engine {
class GameObject;
}  // namespace engine

namespace zarvo::worlddemo {

class ZonePortal : public engine::Component, public engine::ITriggerListener3D {
public:
    std::string Title = "Teleport";
    std::string ZoneId;
    engine::Vector3 NewPosition;
    std::string PortalNameTemplate;
    engine::GameObject* NameObject = nullptr;

    // The label's text: Title, or "Portal" when it is empty.
    std::string LabelText() const { return Title.empty() ? "Portal" : Title; }

    void OnTriggerEnter(engine::Collider3D& other) override;
    // Whether the label is shown (tests; by default when -kelDestroyUi is absent). Read at
    // the first frame.
    void UseLabel(bool shown) { labelShown_ = shown; }

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::optional<bool> labelShown_;
};

}  // namespace zarvo::worlddemo
