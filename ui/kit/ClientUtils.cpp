/*
 * Answers questions about the local player and the frame's input for the panels. The one state
 * kept here is the replaceable player lookup; everything else is read anew from the engine on each
 * call. The three key tests share one loop and differ only in the Input function they pass, and
 * the zoom chooses between wheel and pinch by the touch count.
 */
#include "ui/kit/ClientUtils.hpp"

#include <utility>

#include "engine/widgets/EventSystem.hpp"
#include "player/Player.hpp"
#include "world/creatures/Npc.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {
namespace {

// A function-local static is constructed on first use, so the lookup can be set or read whatever
// the initialisation order of other files.
std::function<Player*()>& Lookup() {
    static std::function<Player*()> lookup;
    return lookup;
}

template <class Test>
bool Any(std::initializer_list<engine::Key> keys, Test test) {
    for (engine::Key key : keys)
        if (test(key)) return true;
    return false;
}

}  // namespace

Player* ClientUtils::ClientLocalPlayer() {
    // An installed lookup has the last word: its null result is returned as it is, without falling
    // back to the network player.
    if (Lookup()) return Lookup()();
    if (!WorldNetwork::IsClient()) return nullptr;  // servers have no local player
    return Player::FindLocal();
}

void ClientUtils::SetLocalPlayerLookup(std::function<Player*()> lookup) { Lookup() = std::move(lookup); }

Npc* ClientUtils::NearNpc(Player& player) {
    Entity* target = player.target();
    if (!target || target->Kind() != EntityKind::Npc) return nullptr;
    // A distance equal to the range still counts as near. The Kind test above is what makes the
    // static_cast below valid.
    if (Entity::ClosestDistance(player, *target) > player.interactionRange) return nullptr;
    return static_cast<Npc*>(target);
}

bool ClientUtils::AnyKeyDown(std::initializer_list<engine::Key> keys) { return Any(keys, engine::Input::GetKeyDown); }
bool ClientUtils::AnyKeyUp(std::initializer_list<engine::Key> keys) { return Any(keys, engine::Input::GetKeyUp); }
bool ClientUtils::AnyKeyPressed(std::initializer_list<engine::Key> keys) { return Any(keys, engine::Input::GetKey); }

int ClientUtils::GetAxisRawScrollUniversal() {
    const float y = engine::Input::ScrollDelta().y;
    return y > 0 ? 1 : y < 0 ? -1 : 0;
}

float ClientUtils::GetPinch() { return engine::Input::TouchCount() == 2 ? engine::Input::PinchDelta() : 0.0f; }

float ClientUtils::GetZoomUniversal() {
    // Any touch silences the wheel, so one finger or three give 0.
    if (engine::Input::TouchCount() == 0) return static_cast<float>(GetAxisRawScrollUniversal());
    return GetPinch();
}

bool ClientUtils::IsCursorOverUserInterface() {
    if (engine::EventSystem::IsPointerOverGameObject()) return true;
    for (int i = 0; i < engine::Input::TouchCount(); ++i)
        if (engine::EventSystem::Raycast(engine::Input::GetTouch(i).position)) return true;
    return false;
}

}  // namespace zarvo
