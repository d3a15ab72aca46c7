#pragma once
// A flash on a creature (a heal): it follows the target's centre for `time` seconds.
#include "world/effects/SkillEffect.hpp"

namespace zarvo {

class OneTimeTargetSkillEffect : public SkillEffect {
public:
    float time = 1;
    float endTime = 0;

protected:
    void Start() override { endTime = Now() + time; }
    void Update() override;
};

}  // namespace zarvo
