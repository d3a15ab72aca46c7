/*
 * Keeps a screen label over the portal and, on the server, passes players who enter to the zone
 * room. The label's life runs through NameObject: Start creates it, LateUpdate moves it and
 * OnDestroy removes it, the last two doing nothing when no label was made.
 */
#include "samples/worlddemo/ZonePortal.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/physics3d/Collider3D.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgs.hpp"
#include "samples/coingame/MiniPlayerController.hpp"
#include "samples/kit/WorldLabel.hpp"
#include "samples/worlddemo/WorldDemoZoneRoom.hpp"

namespace zarvo::worlddemo {

void ZonePortal::Start() {
    if (!labelShown_.value_or(!Kel::Args().DestroyUi)) return;
    NameObject = WorldLabel::Make(PortalNameTemplate);
    if (!NameObject) return;
    if (auto* text = NameObject->GetComponentInChildren<engine::Label>()) text->text = LabelText();
    WorldLabel::Place(*NameObject, Owner().Position());
}

void ZonePortal::LateUpdate() {
    if (NameObject) WorldLabel::Place(*NameObject, Owner().Position());
}

void ZonePortal::OnDestroy() {
    if (NameObject) engine::Destroy(*NameObject);
    NameObject = nullptr;
}

void ZonePortal::OnTriggerEnter(engine::Collider3D& other) {
    // Clients stop here, so only the server asks for a move. Entering again while a request is
    // under way is harmless, because the room drops it through pending_.
    if (!MiniPlayerController::IsServerSide()) return;
    const auto* player = other.Owner().GetComponent<MiniPlayerController>();
    if (!player) return;
    auto* room = engine::SceneManager::FindObjectOfType<WorldDemoZoneRoom>();
    if (!room) return;
    if (const auto roomPlayer = room->GetPlayer(player->Name))
        room->TeleportPlayerToAnotherZone(roomPlayer, ZoneId, {NewPosition.x, NewPosition.y, NewPosition.z});
}

}  // namespace zarvo::worlddemo
