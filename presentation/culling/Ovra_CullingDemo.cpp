/*
 * Three independent demo parts. The player steers by the pointer in each Update. The timed object
 * picks one of three cullers by its spawn mode, then on its timer leaves that culler and destroys
 * itself. The slider panel finds its culler once in Start, copies the current settings into the
 * sliders and from then on writes slider changes back into the culler's or camera's fields. The
 * last two hold their culler by weak handle and ask it again at each use, so a culler that has
 * gone is skipped.
 */
#include "presentation/culling/Ovra_CullingDemo.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/time/Time.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "presentation/culling/Ovra_CullingSphere.hpp"
#include "presentation/culling/Ovra_CullingSphere2D.hpp"
#include "presentation/culling/Ovra_SpawnManager.hpp"

namespace zarvo {
namespace {

// "%g" drops trailing zeros and keeps six significant digits: 2.0 becomes "2", 0.25 stays "0.25".
std::string ValueText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

void Show(engine::Label* text, float v) {
    if (text) text->text = ValueText(v);
}

}  // namespace

engine::Renderer* RendererOfMode(const engine::GameObject& object, OvraSpawnMode mode) {
    if (mode == OvraSpawnMode::SPAWN_3D) return object.GetComponent<engine::Renderer>();
    return object.GetComponent<engine::SpriteRenderer>();
}

void Ovra_Player2D::Update() {
    engine::Camera* main = engine::Camera::Main();
    if (!main) return;
    const engine::Vector3 goal = main->ScreenToWorldPoint(engine::Input::MousePosition());
    engine::GameObject& o = Owner();
    // The angle is measured from the x axis while the sprite points along y, hence the 90 degrees
    // taken off: a goal straight to the right gives 0 - 90 = -90. On the goal itself there is no
    // direction, so the old rotation stays.
    engine::Vector3 p = o.Position();
    // Up towards the goal, forward kept on the world's forward: a turn about z.
    if (goal.x != p.x || goal.y != p.y)
        o.SetRotation(engine::Quaternion::AngleAxis(
            std::atan2(goal.y - p.y, goal.x - p.x) * 180.0f / std::numbers::pi_v<float> - 90.0f, {0, 0, 1}));
    // The share of the remaining distance covered this frame: acceleration 1 at 0.02 s moves 2% of
    // the way. The cap at 1 prevents overshooting the goal after a long frame.
    const float k = std::clamp(acceleration * static_cast<float>(engine::Time::DeltaTime()), 0.0f, 1.0f);
    p.x += (goal.x - p.x) * k;
    p.y += (goal.y - p.y) * k;
    // Depth eases to 0 instead of following the pointer's world point.
    p.z += (0 - p.z) * k;
    o.SetPosition(p);
}

void Ovra_UnregisterAfterTime::Start() {
    // Comes before the switch because the manager's mode replaces the field and so decides which
    // culler is used.
    if (Ovra_SpawnManager* manager = spawnManager.Get()) spawnMode = manager->spawnMode;
    switch (spawnMode) {
        case OvraSpawnMode::SPAWN_2D:
            culler_ = cullingSphere2D;
            break;
        case OvraSpawnMode::SPAWN_3D:
            culler_ = cullingSphere3D;
            break;
        case OvraSpawnMode::SPAWN_2D_CLASSIC:
            culler_ = cullingBox2D;
            break;
    }
    Invoke("SelfDestroy", selfDestroyAfterSecs);
}

void Ovra_UnregisterAfterTime::SelfDestroy() {
    if (Ovra_Culler* culler = culler_.Get()) {
        // The same mode that chose the culler chooses the renderer type, so the two match.
        if (engine::Renderer* r = RendererOfMode(Owner(), spawnMode)) culler->UnregisterRenderer(r);
    }
    StartRoutine(DestroyLater(engine::Time::DeltaTime()));
}

engine::Routine Ovra_UnregisterAfterTime::DestroyLater(double seconds) {
    co_await engine::WaitSeconds{seconds};
    engine::Destroy(Owner());
}

void Ovra_UI_Manager::Setup(engine::Slider* slider, engine::Label* text, float min, float max, float value,
                            void (Ovra_UI_Manager::*update)(float)) {
    if (!slider) return;
    slider->minValue = min;
    slider->maxValue = max;
    // The limits are set first and the value goes in silently, before the subscription, so setting
    // up does not write back to the culler. The label then shows what the slider really holds.
    slider->SetValueWithoutNotify(value);
    Show(text, slider->Value());
    slider->onValueChanged.Subscribe([this, update](float v) { (this->*update)(v); });
}

void Ovra_UI_Manager::Start() {
    engine::Camera* main = engine::Camera::Main();
    if (demo == Demo::DEMO_CLASSIC_2D) {
        auto* box = main ? main->GetComponent<Ovra_CullingBox2D>() : nullptr;
        culler_ = box;
        // The box gets this one slider only; the fade and radius sliders stay unset in this demo.
        if (box) Setup(sliderFOV, textFOV, 1, 120, static_cast<float>(box->m_size), &Ovra_UI_Manager::UpdateFOV);
    } else if (demo == Demo::DEMO_2D) {
        engine::GameObject* player = engine::SceneManager::FindObject("Player2D");
        auto* sphere = player ? player->GetComponent<Ovra_CullingSphere2D>() : nullptr;
        culler_ = sphere;
        if (!sphere) return;
        Setup(sliderFOV, textFOV, 1, 120, sphere->m_FOV, &Ovra_UI_Manager::UpdateFOV);
        Setup(sliderFIN, textFIN, 1, 15, sphere->m_fadingInSpeed, &Ovra_UI_Manager::UpdateFINSpeed);
        Setup(sliderFOUT, textFOUT, 1, 15, sphere->m_fadingOutSpeed, &Ovra_UI_Manager::UpdateFOUTSpeed);
        Setup(sliderRAD, textRAD, 1, 60, sphere->m_cullingRadius, &Ovra_UI_Manager::UpdateRAD);
    } else {
        auto* sphere = main ? main->GetComponent<Ovra_CullingSphere>() : nullptr;
        culler_ = sphere;
        if (!sphere) return;
        // In 3D the field of view belongs to the camera, so the starting value comes from there
        // and not from the sphere.
        Setup(sliderFOV, textFOV, 1, 120, main->fieldOfView, &Ovra_UI_Manager::UpdateFOV);
        Setup(sliderFIN, textFIN, 1, 20, sphere->m_fadingInSpeed, &Ovra_UI_Manager::UpdateFINSpeed);
        Setup(sliderFOUT, textFOUT, 1, 20, sphere->m_fadingOutSpeed, &Ovra_UI_Manager::UpdateFOUTSpeed);
        Setup(sliderRAD, textRAD, 1, 200, sphere->m_cullingRadius, &Ovra_UI_Manager::UpdateRAD);
    }
}

// The culler's actual type decides where the value goes. For the box the cast drops the fraction,
// 12.7 becoming 12, and its next check applies the size. If the culler is gone, the casts give
// null and only the label changes.
void Ovra_UI_Manager::UpdateFOV(float v) {
    Ovra_Culler* c = culler_.Get();
    if (auto* box = dynamic_cast<Ovra_CullingBox2D*>(c))
        box->m_size = static_cast<std::int32_t>(v);
    else if (auto* s2 = dynamic_cast<Ovra_CullingSphere2D*>(c))
        s2->m_FOV = v;
    else if (auto* s3 = dynamic_cast<Ovra_CullingSphere*>(c); s3 && s3->GetActiveCamera())
        s3->GetActiveCamera()->fieldOfView = v;
    Show(textFOV, v);
}

void Ovra_UI_Manager::UpdateFINSpeed(float v) {
    if (demo == Demo::DEMO_CLASSIC_2D) return;
    // The speed field sits in the shared base class, so no cast is needed, unlike the radius.
    if (Ovra_Culler* c = culler_.Get()) c->m_fadingInSpeed = v;
    Show(textFIN, v);
}

void Ovra_UI_Manager::UpdateFOUTSpeed(float v) {
    if (demo == Demo::DEMO_CLASSIC_2D) return;
    if (Ovra_Culler* c = culler_.Get()) c->m_fadingOutSpeed = v;
    Show(textFOUT, v);
}

void Ovra_UI_Manager::UpdateRAD(float v) {
    if (demo == Demo::DEMO_CLASSIC_2D) return;
    Ovra_Culler* c = culler_.Get();
    if (auto* s2 = dynamic_cast<Ovra_CullingSphere2D*>(c))
        s2->m_cullingRadius = v;
    else if (auto* s3 = dynamic_cast<Ovra_CullingSphere*>(c))
        s3->m_cullingRadius = v;
    Show(textRAD, v);
}

void Ovra_UI_Manager::Activate() {
    if (Ovra_Culler* c = culler_.Get()) c->SetEnabled(true);
}

}  // namespace zarvo
