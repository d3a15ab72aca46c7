#pragma once
// Carries an NPC's offers to the clients: the scene sets them per NPC over one shared
// template, which is all a client instantiates. The first state holds the welcome text,
// the wares, the quests, the teleport scene and points and the guild and pet-revive
// flags; they never change while the map runs, so updates carry nothing. Reading sets
// them on the object's Npc (nothing without one). Main loop only.
#include "engine/net/NetworkBehaviour.hpp"

namespace zarvo {

class NetworkNpcOffers : public engine::net::NetworkBehaviour {
public:
    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;
};

}  // namespace zarvo
