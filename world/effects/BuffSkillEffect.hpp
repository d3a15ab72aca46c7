#pragma once
// Auras of buffs. A following aura stays on its target's centre while the target holds
// the buff named `buffName` and its remaining time does not grow (a refresh spawned a new
// aura for it); otherwise the server destroys it. A non-following one lasts `time` seconds.
// Both add 0x4 `buffName` (text) to the effect's fields.
//
// BuffSkillEffect follows by default; when it does not, it sits on the target's centre (0.5
// lower for a "FireWall" effect) and also ends when the target is gone. It plays
// "Fire_Explosion" ("AnscientSword" effects) or "WhirlWind" ("WhirlWindEffect") on clients.
// EnemyAreaBuffSkillEffect does not follow by default, and a non-following one ends after
// `time` whether or not its target exists.
#include <limits>
#include <span>
#include <string>

#include "world/effects/SkillEffect.hpp"

namespace zarvo {

class AuraSkillEffect : public SkillEffect {
public:
    static constexpr std::uint32_t kBuffNameBit = 0x4;
    static std::span<const SyncField<AuraSkillEffect>> SyncFields();

    float lastRemainingTime = std::numeric_limits<float>::infinity();
    bool FollowTarget = true;
    float time = 3;
    float endTime = 0;

    const std::string& buffName() const { return buffName_; }
    void setBuffName(std::string name) { SetSyncValue(syncMask(), buffName_, std::move(name), kBuffNameBit); }

protected:
    explicit AuraSkillEffect(bool followTarget) : FollowTarget(followTarget) {}
    // Starts a non-following aura's time on its target (false without a target).
    bool StartOnTarget(float yOffset);
    // One frame of a following aura; false when it has to go.
    bool Follow();

private:
    std::string buffName_;
};

class BuffSkillEffect : public AuraSkillEffect {
public:
    BuffSkillEffect() : AuraSkillEffect(true) {}
    bool animatorEnabled = true;

protected:
    void Start() override;
    void Update() override;
};

class EnemyAreaBuffSkillEffect : public AuraSkillEffect {
public:
    EnemyAreaBuffSkillEffect() : AuraSkillEffect(false) {}

protected:
    void Start() override { StartOnTarget(0); }
    void Update() override;
};

}  // namespace zarvo
