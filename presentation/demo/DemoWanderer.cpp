/*
 * Walks an object between random goals and ties its animation, sounds and, for the followed one,
 * the music to that walk. Update either takes a step towards goal_ or, on arrival, rests and then
 * calls PickGoal. Start sets the goal to the home position, so the first Update counts as an
 * arrival and picks a real goal straight away.
 */
#include "presentation/demo/DemoWanderer.hpp"

#include <cmath>

#include "engine/render/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/time/Time.hpp"
#include "presentation/camera/CameraMMO2D.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "presentation/culling/Ovra_FadeManager.hpp"
#include "presentation/sound/AudioPlayer.hpp"
#include "presentation/sprites/FourDirectionAnimation.hpp"

namespace zarvo {

void DemoWanderer::Start() {
    // The same seed gives the same sequence of goals and rests.
    random_.Seed(static_cast<std::uint64_t>(seed));
    home_ = Owner().Position().XY();
    goal_ = home_;
    if (auto* box = Ovra_CullingBox2D::OnMainCamera()) box->RegisterObject(GetComponent<engine::SpriteRenderer>());
    if (followedByCamera)
        if (engine::Camera* main = engine::Camera::Main())
            if (auto* follow = main->GetComponent<CameraMMO2D>()) follow->SetTarget(&Owner());
}

void DemoWanderer::PickGoal() {
    // Measured from home_ and not from the present position, so the walk cannot drift away: with
    // range 8 by 6 and home at 0, 0, x stays within -8 to 8 and y within -6 to 6.
    goal_ = home_ + engine::Vector2{random_.Range(-range.x, range.x), random_.Range(-range.y, range.y)};
    rest_ = random_.Range(0.5f, 2.0f);
    arrived_ = false;
}

void DemoWanderer::ChooseMusic() {
    engine::Camera* main = engine::Camera::Main();
    auto* follow = main ? main->GetComponent<CameraMMO2D>() : nullptr;
    // musicFor_ holds the last map name handled, so music is started once per change although this
    // runs every frame after the delay.
    if (!follow || !AudioPlayer::instance || follow->mapname == musicFor_) return;
    musicFor_ = follow->mapname;
    if (!villageArea.empty() && musicFor_ == villageArea)
        AudioPlayer::instance->PlayVillage();
    else
        AudioPlayer::instance->PlayBattle1();
}

void DemoWanderer::Update() {
    const float dt = static_cast<float>(engine::Time::DeltaTime());
    if (followedByCamera && (musicDelay_ -= dt) <= 0) ChooseMusic();
    const engine::Vector3 p = Owner().Position();
    const engine::Vector2 to = goal_ - p.XY();
    const float d = to.Magnitude();
    auto* animator = GetComponent<engine::Animator>();
    // The threshold also keeps the division by d below away from zero.
    if (d < 0.05f) {
        if (animator) FourDirectionAnimation(0, 0, *animator);
        // The sound of a creature plays only where its sprite is on screen.
        if (!arrived_ && AudioPlayer::instance && !arrivalSound.empty())
            if (auto* fade = GetComponent<Ovra_FadeManager>(); fade && fade->IsObjectVisible())
                AudioPlayer::instance->PlayEffect(arrivalSound);
        // Makes the sound play once per arrival; it starts out true, so the initial stop at home
        // is silent.
        arrived_ = true;
        rest_ -= dt;
        if (rest_ <= 0) PickGoal();
        return;
    }
    // Capped at the remaining distance so the goal is not overshot: at speed 2 and a 0.02 s frame
    // the step is 0.04, or d if that is less.
    const float step = std::min(d, speed * dt);
    const engine::Vector2 dir = to * (1 / d);
    Owner().SetPosition({p.x + dir.x * step, p.y + dir.y * step, p.z});
    if (animator) FourDirectionAnimation(dir.x, dir.y, *animator);
}

}  // namespace zarvo
