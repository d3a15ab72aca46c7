#pragma once
// Animation state behaviours that set a random parameter when the state is entered:
// "Random" in 0..1, or "Offset" in 0..the state's length (both ends included).
#include "engine/random/Random.hpp"
#include "engine/render/Animator.hpp"

namespace zarvo {

class StateRandom : public engine::StateMachineBehaviour {
public:
    static inline const int AnimatorRandom = engine::Animator::StringToHash("Random");
    explicit StateRandom(engine::Random& random = engine::Random::Shared()) : random_(random) {}
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) override {
        animator.SetFloat("Random", random_.Value());
    }

private:
    engine::Random& random_;
};

class StateRandomOffset : public engine::StateMachineBehaviour {
public:
    static inline const int AnimatorOffset = engine::Animator::StringToHash("Offset");
    explicit StateRandomOffset(engine::Random& random = engine::Random::Shared()) : random_(random) {}
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override {
        animator.SetFloat("Offset", random_.Range(0.0f, state.length));
    }

private:
    engine::Random& random_;
};

}  // namespace zarvo
