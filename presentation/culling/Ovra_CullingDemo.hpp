#pragma once
// Demo components of the cullers: a sprite that follows the pointer, an object that leaves
// its culler and destroys itself after a while, and the sliders that tune a culler.
#include <cstdint>

#include "engine/render/Tracked.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/Slider.hpp"
#include "presentation/culling/Ovra_Culler.hpp"

namespace zarvo {

class Ovra_CullingBox2D;
class Ovra_CullingSphere;
class Ovra_CullingSphere2D;
class Ovra_SpawnManager;

enum class OvraSpawnMode : std::int32_t { SPAWN_2D = 0, SPAWN_3D = 1, SPAWN_2D_CLASSIC = 2 };

// The renderer the culler of a mode takes from an object: any renderer in the 3D mode,
// a sprite renderer otherwise.
engine::Renderer* RendererOfMode(const engine::GameObject& object, OvraSpawnMode mode);

// Moves towards the world point under the pointer (linear interpolation by acceleration ×
// frame time) and turns its object about z so that its up axis points at it.
class Ovra_Player2D : public engine::Component {
public:
    float acceleration = 1;

protected:
    void Update() override;
};

// Unregisters its renderer from the culler of its mode and destroys its object
// selfDestroyAfterSecs after its first frame. At that first frame it takes the mode of its
// spawn manager, when it has one that still lives.
class Ovra_UnregisterAfterTime : public engine::Component {
public:
    float selfDestroyAfterSecs = 15;
    Ovra_CullingSphere2D* cullingSphere2D = nullptr;
    Ovra_CullingSphere* cullingSphere3D = nullptr;
    Ovra_CullingBox2D* cullingBox2D = nullptr;
    OvraSpawnMode spawnMode = OvraSpawnMode::SPAWN_2D;
    engine::WeakHandle<Ovra_SpawnManager> spawnManager;

    void SelfDestroy();

protected:
    void Start() override;

private:
    engine::Routine DestroyLater(double seconds);
    engine::WeakHandle<Ovra_Culler> culler_;
};

// Sliders that tune the demo's culler, each with a text showing its value.
class Ovra_UI_Manager : public engine::Component {
public:
    enum class Demo : std::int32_t { DEMO_3D = 0, DEMO_2D = 1, DEMO_CLASSIC_2D = 2 };
    Demo demo = Demo::DEMO_CLASSIC_2D;
    engine::Slider* sliderFOV = nullptr;
    engine::Slider* sliderFIN = nullptr;
    engine::Slider* sliderFOUT = nullptr;
    engine::Slider* sliderRAD = nullptr;
    engine::Label* textFOV = nullptr;
    engine::Label* textFIN = nullptr;
    engine::Label* textFOUT = nullptr;
    engine::Label* textRAD = nullptr;

    void UpdateFOV(float value);
    void UpdateFINSpeed(float value);
    void UpdateFOUTSpeed(float value);
    void UpdateRAD(float value);
    void Activate();
    Ovra_Culler* Culler() const { return culler_.Get(); }

protected:
    void Start() override;

private:
    void Setup(engine::Slider* slider, engine::Label* text, float min, float max, float value,
               void (Ovra_UI_Manager::*update)(float));
    engine::WeakHandle<Ovra_Culler> culler_;
};

}  // namespace zarvo
