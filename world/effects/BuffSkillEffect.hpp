#pragma once
// An aura that follows a buffed creature while the buff lasts (destroyed once the buff is
// gone, or refreshed so that its remaining time grew: the new cast spawned its own), or,
// when not following, sits on the target for `time` seconds. Adds 0x4 `buffName` (text).
#include <limits>
#include <span>
#include <string>

#include "world/effects/SkillEffect.hpp"

namespace zarvo {

class BuffSkillEffect : public SkillEffect {
public:
    static constexpr std::uint32_t kBuffNameBit = 0x4;
    static std::span<const SyncField<BuffSkillEffect>> SyncFields();

    float lastRemainingTime = std::numeric_limits<float>::infinity();
    bool FollowTarget = true;
    float time = 3;
    float endTime = 0;
    bool animatorEnabled = true;

    const std::string& buffName() const { return buffName_; }
    void setBuffName(std::string name) { SetSyncValue(syncMask(), buffName_, std::move(name), kBuffNameBit); }

protected:
    void Start() override;
    void Update() override;

private:
    std::string buffName_;
};

// The same aura for enemy areas, without sounds or offsets; a non-following one ends after
// `time` whether or not its target exists.
class EnemyAreaBuffSkillEffect : public SkillEffect {
public:
    static constexpr std::uint32_t kBuffNameBit = 0x4;
    static std::span<const SyncField<EnemyAreaBuffSkillEffect>> SyncFields();

    float lastRemainingTime = std::numeric_limits<float>::infinity();
    bool FollowTarget = false;
    float time = 3;
    float endTime = 0;

    const std::string& buffName() const { return buffName_; }
    void setBuffName(std::string name) { SetSyncValue(syncMask(), buffName_, std::move(name), kBuffNameBit); }

protected:
    void Start() override;
    void Update() override;

private:
    std::string buffName_;
};

}  // namespace zarvo
