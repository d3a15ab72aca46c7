#pragma once
// The networked state component of each world class, named for its scene templates:
// creatures carry the Entity level (monsters and NPCs declare no fields of their own),
// players the Entity and Player levels, pets the Entity and Pet levels,
// drops their own level, skill effects the effect level and the auras its buff name.
#include "player/Player.hpp"
#include "replication/SyncedState.hpp"
#include "world/creatures/Entity.hpp"
#include "world/creatures/Pet.hpp"
#include "world/drops/DropCoin.hpp"
#include "world/drops/DropItem.hpp"
#include "world/effects/BuffSkillEffect.hpp"
#include "world/effects/SkillEffect.hpp"

namespace zarvo {

using EntityState = SyncedState<Entity>;
using PlayerState = SyncedState<Entity, Player>;
using PetState = SyncedState<Entity, Pet>;
using DropCoinState = SyncedState<DropCoin>;
using DropItemState = SyncedState<DropItem>;
using SkillEffectState = SyncedState<SkillEffect>;
using AuraSkillEffectState = SyncedState<SkillEffect, AuraSkillEffect>;

}  // namespace zarvo
