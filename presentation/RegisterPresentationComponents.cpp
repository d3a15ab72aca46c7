#include "presentation/RegisterPresentationComponents.hpp"

#include <algorithm>

#include "engine/app/Application.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "presentation/AudioPlayer.hpp"
#include "presentation/CameraMMO2D.hpp"
#include "presentation/DemoWanderer.hpp"
#include "presentation/Ovra_CullingBox2D.hpp"
#include "presentation/Ovra_DynaCull2D.hpp"
#include "presentation/Ovra_FadeManager.hpp"
#include "presentation/csMaps.hpp"

namespace zarvo {
namespace {

// The culling fields shared by every culler.
template <class T>
engine::ComponentRegistry::Builder<T>& CullerFields(engine::ComponentRegistry::Builder<T>& b) {
    return b.Field("m_parentRootTransform", &T::m_parentRootTransform)
        .Field("m_tagsToCull", &T::m_tagsToCull)
        .Field("m_layerMask", &T::m_layerMask)
        .Field("m_cullingCheckRateInSeconds", &T::m_cullingCheckRateInSeconds)
        .Field("m_enableFading", &T::m_enableFading)
        .Field("m_fadingInSpeed", &T::m_fadingInSpeed)
        .Field("m_fadingOutSpeed", &T::m_fadingOutSpeed)
        .Field("m_disableObject", &T::m_disableObject);
}

template <class F>
void ResizeMaps(csMaps& m, std::size_t n, F set) {
    if (m.maps.size() < n) m.maps.resize(n);
    for (std::size_t i = 0; i < n; ++i) set(m.maps[i], i);
}

}  // namespace

void RegisterPresentationComponents() {
    auto box = engine::ComponentRegistry::Register<Ovra_CullingBox2D>("Ovra_CullingBox2D");
    CullerFields(box)
        .Field("disableAnimator", &Ovra_CullingBox2D::disableAnimator)
        .Field("m_size", &Ovra_CullingBox2D::m_size)
        .Field("m_maxOrthoCameraSize", &Ovra_CullingBox2D::m_maxOrthoCameraSize);
    engine::MethodRegistry::Register<Ovra_CullingBox2D>().Method("UpdateCull", &Ovra_CullingBox2D::UpdateCull);
    engine::ComponentRegistry::Register<Ovra_FadeManager>("Ovra_FadeManager");
    engine::ComponentRegistry::Register<Ovra_DynaCull2D>("Ovra_DynaCull2D");

    engine::ComponentRegistry::Register<AudioPlayer>("AudioPlayer")
        .Field("bgm_Intro", &AudioPlayer::bgm_Intro)
        .Field("bgm_village", &AudioPlayer::bgm_village)
        .Field("bgm_battle1", &AudioPlayer::bgm_battle1)
        .Field("AudioSources", &AudioPlayer::AudioSources)
        .Field<std::vector<std::string>>("Effects",
                                         [](AudioPlayer& p, const std::vector<std::string>& n) { p.SetEffectNames(n); });

    engine::ComponentRegistry::Register<CameraMMO2D>("CameraMMO2D")
        .Field<engine::GameObject*>("target", [](CameraMMO2D& c, engine::GameObject* t) { c.SetTarget(t); })
        .Field("offset", &CameraMMO2D::offset)
        .Field("damp", &CameraMMO2D::damp);
    engine::ComponentRegistry::Register<PixelDensityCamera>("PixelDensityCamera")
        .Field("pixelsToUnits", &PixelDensityCamera::pixelsToUnits)
        .Field("zoom", &PixelDensityCamera::zoom);
    // The area table as three parallel lists: names, centres and sizes.
    engine::ComponentRegistry::Register<csMaps>("csMaps")
        .Field<std::vector<std::string>>("names",
                                         [](csMaps& m, const std::vector<std::string>& v) {
                                             ResizeMaps(m, v.size(), [&](MapInfo& i, std::size_t k) { i.name = v[k]; });
                                         })
        .Field<std::vector<engine::Vector2>>("centers",
                                             [](csMaps& m, const std::vector<engine::Vector2>& v) {
                                                 ResizeMaps(m, v.size(), [&](MapInfo& i, std::size_t k) {
                                                     i.box.center = engine::Vector3(v[k]);
                                                 });
                                             })
        .Field<std::vector<engine::Vector2>>("sizes", [](csMaps& m, const std::vector<engine::Vector2>& v) {
            ResizeMaps(m, v.size(), [&](MapInfo& i, std::size_t k) { i.box.extents = engine::Vector3(v[k] * 0.5f); });
        });

    engine::ComponentRegistry::Register<DemoWanderer>("DemoWanderer")
        .Field("speed", &DemoWanderer::speed)
        .Field("range", &DemoWanderer::range)
        .Field("followedByCamera", &DemoWanderer::followedByCamera)
        .Field("seed", &DemoWanderer::seed);
}

void InstallPresentation() {
    if (engine::Application::IsHeadless()) return;
    engine::Graphics::Install();
    engine::AudioSystem::Install(true);
    engine::EventSystem::Install();
}

}  // namespace zarvo
