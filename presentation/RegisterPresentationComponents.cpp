/*
 * Tells the engine's registries which presentation components exist, which of their values can be
 * set by name and which methods can be called by name; a separate function starts the services a
 * windowed process needs. A field is bound either straight to a member or to a small setter that
 * checks, converts or forwards the value. The templates at the top make setters for reuse.
 * Registration has no headless check, while the start-up function returns at once in a headless
 * process. The order of the start-up calls matters for scripted input.
 */
#include "presentation/RegisterPresentationComponents.hpp"
#include "presentation/culling/CullingService.hpp"

#include <algorithm>

#include "engine/app/Application.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/uiscript/UiScript.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "presentation/camera/CameraMMO2D.hpp"
#include "presentation/camera/csMaps.hpp"
#include "presentation/culling/Ovra_AutoDestroyObject.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"
#include "presentation/culling/Ovra_CullingDemo.hpp"
#include "presentation/culling/Ovra_CullingSphere.hpp"
#include "presentation/culling/Ovra_CullingSphere2D.hpp"
#include "presentation/culling/Ovra_DynaCull2D.hpp"
#include "presentation/culling/Ovra_DynamicObjectSpawnTest.hpp"
#include "presentation/culling/Ovra_FadeManager.hpp"
#include "presentation/culling/Ovra_MoveObject.hpp"
#include "presentation/culling/Ovra_SpawnManager.hpp"
#include "presentation/demo/DemoWanderer.hpp"
#include "presentation/dialogue/Area_Dialogue.hpp"
#include "presentation/dialogue/Dialogue.hpp"
#include "presentation/sound/AudioPlayer.hpp"
#include "presentation/sound/Sound.hpp"
#include "presentation/sprites/Attack_Timer.hpp"
#include "presentation/sprites/CopyPosition.hpp"
#include "presentation/sprites/CustomOutline.hpp"
#include "presentation/sprites/DefaultVelocity.hpp"
#include "presentation/sprites/DestroyAfter.hpp"
#include "presentation/sprites/Eight_Direction_Movement.hpp"
#include "presentation/sprites/Mob.hpp"
#include "presentation/sprites/NavmeshPath2DGizmo.hpp"
#include "presentation/sprites/OrderInLayer_Moving.hpp"
#include "presentation/sprites/SubAnimation.hpp"
#include "presentation/sprites/TextMeshUtilities.hpp"
#include "presentation/views/EquipmentSprites.hpp"
#include "presentation/views/WorldObjectView.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"

namespace zarvo {
namespace {

// The culling fields shared by every culler.
template <class T>
engine::ComponentRegistry::Builder<T>& CullerFields(engine::ComponentRegistry::Builder<T>& b) {
    // Returns the builder it was given, so the caller can go on chaining the fields of its own
    // type. T must have all eight members under these names; a culler lacking one fails to compile
    // here.
    return b.Field("m_parentRootTransform", &T::m_parentRootTransform)
        .Field("m_tagsToCull", &T::m_tagsToCull)
        .Field("m_layerMask", &T::m_layerMask)
        .Field("m_cullingCheckRateInSeconds", &T::m_cullingCheckRateInSeconds)
        .Field("m_enableFading", &T::m_enableFading)
        .Field("m_fadingInSpeed", &T::m_fadingInSpeed)
        .Field("m_fadingOutSpeed", &T::m_fadingOutSpeed)
        .Field("m_disableObject", &T::m_disableObject);
}

// A scene setter of a demo mode (0, 1 or 2); other numbers keep the mode, with a warning.
template <class T, class Mode>
auto ModeSetter(const char* name, Mode T::*field) {
    // The lambda outlives this call, so it copies the name pointer and the member pointer; the
    // name must stay valid as long as the setter does, which a string literal satisfies. Mode is
    // deduced from the member, so one template serves different enum types. A spawnMode of 3 logs
    // "spawnMode 3 is not 0, 1 or 2; kept" and changes nothing.
    return [name, field](T& t, std::int32_t m) {
        if (m >= 0 && m <= 2)
            t.*field = static_cast<Mode>(m);
        else
            engine::EngineLog::Warn(std::string(name) + " " + std::to_string(m) + " is not 0, 1 or 2; kept");
    };
}

// A scene setter of a colour given as [r, g, b] or [r, g, b, a] (0..1); other lengths keep
// the colour, with a warning.
template <class T>
auto ColorSetter(engine::Color T::*field) {
    // The alpha falls back to 1 when left out: [1, 0.5, 0] stores (1, 0.5, 0, 1), replacing the
    // alpha the colour had before. A list of 2 or 5 numbers is refused whole, with no partial
    // write.
    return [field](T& t, const std::vector<float>& v) {
        if (v.size() == 3 || v.size() == 4)
            t.*field = {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
        else
            engine::EngineLog::Warn("a colour needs 3 or 4 numbers, got " + std::to_string(v.size()) + "; kept");
    };
}

// A scene setter of one column of the area table: the table grows to the longest column.
template <class V, class F>
auto MapsColumn(F set) {
    // Columns may arrive in any order and length, because the table only grows and a column writes
    // just the rows it has. With 3 names and 2 boxes the table gets 3 rows, and the third keeps an
    // empty box handle, so it contains no point. V is named by the caller, since it can't be
    // deduced from the setter.
    return [set](csMaps& m, const std::vector<V>& values) {
        if (m.mapinfo.size() < values.size()) m.mapinfo.resize(values.size());
        for (std::size_t k = 0; k < values.size(); ++k) set(m.mapinfo[k], values[k]);
    };
}

}  // namespace

// The quoted names are separate from the C++ names: renaming a member breaks the build here, but
// changing a string quietly changes the name by which the value is set. Fields with a lambda
// setter have their value type written out, as in Field<std::int32_t>, because there is no member
// pointer to show it.
void RegisterPresentationComponents() {
    // The builder is kept in a local variable because CullerFields takes it by non-const
    // reference, which can't bind to a temporary.
    auto box = engine::ComponentRegistry::Register<Ovra_CullingBox2D>("Ovra_CullingBox2D");
    CullerFields(box)
        .Field("disableAnimator", &Ovra_CullingBox2D::disableAnimator)
        .Field("m_size", &Ovra_CullingBox2D::m_size)
        .Field("m_maxOrthoCameraSize", &Ovra_CullingBox2D::m_maxOrthoCameraSize);
    // Fields and methods live in separate registries, so UpdateCull has to be listed here as well
    // to be found by name.
    engine::MethodRegistry::Register<Ovra_CullingBox2D>().Method("UpdateCull", &Ovra_CullingBox2D::UpdateCull);
    auto sphere = engine::ComponentRegistry::Register<Ovra_CullingSphere>("Ovra_CullingSphere");
    // The flag m_useAdditionalCameras and the value m_additionalCamera are set independently;
    // nothing in the registration ties one to the other.
    CullerFields(sphere)
        .Field("m_cullingRadius", &Ovra_CullingSphere::m_cullingRadius)
        .Field("m_offsetY", &Ovra_CullingSphere::m_offsetY)
        .Field("m_useOrthoCamera", &Ovra_CullingSphere::m_useOrthoCamera)
        .Field("m_useAdditionalCameras", &Ovra_CullingSphere::m_useAdditionalCameras)
        .Field("m_additionalCamera", &Ovra_CullingSphere::m_additionalCamera);
    engine::MethodRegistry::Register<Ovra_CullingSphere>().Method("UpdateCull", &Ovra_CullingSphere::UpdateCull);
    auto sphere2D = engine::ComponentRegistry::Register<Ovra_CullingSphere2D>("Ovra_CullingSphere2D");
    CullerFields(sphere2D)
        .Field("m_cullingRadius", &Ovra_CullingSphere2D::m_cullingRadius)
        .Field("m_FOV", &Ovra_CullingSphere2D::m_FOV);
    engine::MethodRegistry::Register<Ovra_CullingSphere2D>().Method("UpdateCull", &Ovra_CullingSphere2D::UpdateCull);
    engine::ComponentRegistry::Register<Ovra_AutoDestroyObject>("Ovra_AutoDestroyObject")
        .Field("destroyAfterSeconds", &Ovra_AutoDestroyObject::destroyAfterSeconds);
    engine::MethodRegistry::Register<Ovra_AutoDestroyObject>().Method("DestroyObject",
                                                                      &Ovra_AutoDestroyObject::DestroyObject);
    // The 2D variant is a distinct type, so it repeats both registrations even though the field
    // and method names are the same as above.
    engine::ComponentRegistry::Register<Ovra_AutoDestroyObject2D>("Ovra_AutoDestroyObject2D")
        .Field("destroyAfterSeconds", &Ovra_AutoDestroyObject2D::destroyAfterSeconds);
    engine::MethodRegistry::Register<Ovra_AutoDestroyObject2D>().Method("DestroyObject",
                                                                        &Ovra_AutoDestroyObject2D::DestroyObject);
    engine::ComponentRegistry::Register<Ovra_MoveObject>("Ovra_MoveObject")
        .Field("moveSpeed", &Ovra_MoveObject::moveSpeed);
    engine::ComponentRegistry::Register<Ovra_RotateObject>("Ovra_RotateObject")
        .Field("rotationSpeed", &Ovra_RotateObject::rotationSpeed);
    engine::ComponentRegistry::Register<Ovra_DynamicObjectSpawnTest>("Ovra_DynamicObjectSpawnTest")
        .Field("spawnedObject", &Ovra_DynamicObjectSpawnTest::spawnedObject);
    engine::ComponentRegistry::Register<Ovra_DynamicObjectSpawnTest2D>("Ovra_DynamicObjectSpawnTest2D")
        .Field("spawnedObject", &Ovra_DynamicObjectSpawnTest2D::spawnedObject);
    // The three culler fields and the mode are set independently of one another. spawnMode takes
    // the checked setter, so a bad number leaves the mode as it was, while spawnPoint goes through
    // SetSpawnPoint and the manager itself decides how to keep the object.
    engine::ComponentRegistry::Register<Ovra_SpawnManager>("Ovra_SpawnManager")
        .Field("spawnedObject", &Ovra_SpawnManager::spawnedObject)
        .Field("cullingSphere3D", &Ovra_SpawnManager::cullingSphere3D)
        .Field("cullingSphere2D", &Ovra_SpawnManager::cullingSphere2D)
        .Field("cullingBox2D", &Ovra_SpawnManager::cullingBox2D)
        .Field<std::int32_t>("spawnMode", ModeSetter("spawnMode", &Ovra_SpawnManager::spawnMode))
        .Field<engine::GameObject*>("spawnPoint",
                                    [](Ovra_SpawnManager& m, engine::GameObject* p) { m.SetSpawnPoint(p); });
    engine::MethodRegistry::Register<Ovra_SpawnManager>().Method("Spawn", &Ovra_SpawnManager::Spawn);
    engine::ComponentRegistry::Register<Ovra_Player2D>("Ovra_Player2D")
        .Field("acceleration", &Ovra_Player2D::acceleration);
    // The spawn manager is assigned in a lambda typed as a component pointer, so the value arrives
    // as Ovra_SpawnManager* and any conversion to the member's own type happens in that
    // assignment.
    engine::ComponentRegistry::Register<Ovra_UnregisterAfterTime>("Ovra_UnregisterAfterTime")
        .Field("selfDestroyAfterSecs", &Ovra_UnregisterAfterTime::selfDestroyAfterSecs)
        .Field("cullingSphere2D", &Ovra_UnregisterAfterTime::cullingSphere2D)
        .Field("cullingSphere3D", &Ovra_UnregisterAfterTime::cullingSphere3D)
        .Field("cullingBox2D", &Ovra_UnregisterAfterTime::cullingBox2D)
        .Field<std::int32_t>("spawnMode", ModeSetter("spawnMode", &Ovra_UnregisterAfterTime::spawnMode))
        .Field<Ovra_SpawnManager*>("spawnManager",
                                   [](Ovra_UnregisterAfterTime& u, Ovra_SpawnManager* m) { u.spawnManager = m; });
    engine::MethodRegistry::Register<Ovra_UnregisterAfterTime>().Method("SelfDestroy",
                                                                        &Ovra_UnregisterAfterTime::SelfDestroy);
    // The mode check is the same as for spawnMode, but the setter gets its own name so that the
    // warning points at the right field. Sliders and texts pair up by suffix (FOV, FIN, FOUT,
    // RAD); they are bound separately, so a pair is complete only when both of its fields are set.
    engine::ComponentRegistry::Register<Ovra_UI_Manager>("Ovra_UI_Manager")
        .Field<std::int32_t>("demo", ModeSetter("demo", &Ovra_UI_Manager::demo))
        .Field("sliderFOV", &Ovra_UI_Manager::sliderFOV)
        .Field("sliderFIN", &Ovra_UI_Manager::sliderFIN)
        .Field("sliderFOUT", &Ovra_UI_Manager::sliderFOUT)
        .Field("sliderRAD", &Ovra_UI_Manager::sliderRAD)
        .Field("textFOV", &Ovra_UI_Manager::textFOV)
        .Field("textFIN", &Ovra_UI_Manager::textFIN)
        .Field("textFOUT", &Ovra_UI_Manager::textFOUT)
        .Field("textRAD", &Ovra_UI_Manager::textRAD);
    // No fields follow here or for the next type, so the registry knows the two by name but has no
    // settings to apply to them.
    engine::ComponentRegistry::Register<Ovra_FadeManager>("Ovra_FadeManager");
    engine::ComponentRegistry::Register<Ovra_DynaCull2D>("Ovra_DynaCull2D");

    // The clips and sources bind directly to members, but Effects is handed to SetEffectNames, so
    // the player receives the complete list of names in one call rather than entry by entry.
    engine::ComponentRegistry::Register<AudioPlayer>("AudioPlayer")
        .Field("bgm_Intro", &AudioPlayer::bgm_Intro)
        .Field("bgm_village", &AudioPlayer::bgm_village)
        .Field("bgm_battle1", &AudioPlayer::bgm_battle1)
        .Field("AudioSources", &AudioPlayer::AudioSources)
        .Field<std::vector<std::string>>(
            "Effects", [](AudioPlayer& p, const std::vector<std::string>& n) { p.SetEffectNames(n); });

    // The target goes through SetTarget because the camera keeps a private weak handle and not the
    // pointer. map, zoomMin and zoomMax are not listed, so they can't be set by name: the camera
    // looks the table up in Start and zooms between 4 and 12 unless code changes the limits.
    engine::ComponentRegistry::Register<CameraMMO2D>("CameraMMO2D")
        .Field<engine::GameObject*>("target", [](CameraMMO2D& c, engine::GameObject* t) { c.SetTarget(t); })
        .Field("offset", &CameraMMO2D::offset)
        .Field("damp", &CameraMMO2D::damp);
    engine::ComponentRegistry::Register<PixelDensityCamera>("PixelDensityCamera")
        .Field("pixelsToUnits", &PixelDensityCamera::pixelsToUnits)
        .Field("zoom", &PixelDensityCamera::zoom);
    // The area table as parallel lists, one entry per area: names, box objects and the kept
    // bounds figures.
    engine::ComponentRegistry::Register<csMaps>("csMaps")
        .Field<std::vector<std::string>>("names",
                                         MapsColumn<std::string>([](MapInfo& i, const std::string& v) { i.name = v; }))
        .Field<std::vector<engine::GameObject*>>(
            "boxes", MapsColumn<engine::GameObject*>([](MapInfo& i, engine::GameObject* v) { i.SetBox(v); }))
        .Field<std::vector<float>>("min_x", MapsColumn<float>([](MapInfo& i, float v) { i.min_x = v; }))
        .Field<std::vector<float>>("max_x", MapsColumn<float>([](MapInfo& i, float v) { i.max_x = v; }))
        .Field<std::vector<float>>("min_y", MapsColumn<float>([](MapInfo& i, float v) { i.min_y = v; }))
        .Field<std::vector<float>>("max_y", MapsColumn<float>([](MapInfo& i, float v) { i.max_y = v; }));

    // The registered names leave out the C++ namespace, so a second type called Sound in another
    // namespace would need a different string.
    engine::ComponentRegistry::Register<Vexa::Sound>("Sound");
    // The fields take clip names and look the clips up when the setter runs, so the component
    // keeps the result of AudioClip::Find and not the name. A clip has to be findable by then, as
    // the setter doesn't try again later.
    engine::ComponentRegistry::Register<Vexa::BGM>("BGM")
        .Field<std::string>("lobby", [](Vexa::BGM& b, const std::string& n) { b.lobby = engine::AudioClip::Find(n); })
        .Field<std::string>("village",
                            [](Vexa::BGM& b, const std::string& n) { b.village = engine::AudioClip::Find(n); });

    engine::ComponentRegistry::Register<Mossgate::Dialogue>("Dialogue");
    // The box switches (isInstantDialogue, isFadeDialogue, isGrowShrinkDialogue) and the text
    // switches (instantText, fadeText, typedText) are bound one by one, with no setter that makes
    // them exclude each other. Several can therefore be turned on together, and it is up to the
    // component what that means. The times have no range check attached here either.
    engine::ComponentRegistry::Register<Mossgate::Area_Dialogue>("Area_Dialogue")
        .Field("dialogueBox", &Mossgate::Area_Dialogue::dialogueBox)
        .Field("inactiveTime", &Mossgate::Area_Dialogue::inactiveTime)
        .Field("multipleTransitions", &Mossgate::Area_Dialogue::multipleTransitions)
        .Field("chatDuration", &Mossgate::Area_Dialogue::chatDuration)
        .Field("isInstantDialogue", &Mossgate::Area_Dialogue::isInstantDialogue)
        .Field("isFadeDialogue", &Mossgate::Area_Dialogue::isFadeDialogue)
        .Field("fadeTime", &Mossgate::Area_Dialogue::fadeTime)
        .Field("isGrowShrinkDialogue", &Mossgate::Area_Dialogue::isGrowShrinkDialogue)
        .Field("growShrinkTime", &Mossgate::Area_Dialogue::growShrinkTime)
        .Field("instantText", &Mossgate::Area_Dialogue::instantText)
        .Field("fadeText", &Mossgate::Area_Dialogue::fadeText)
        .Field("textFadeTime", &Mossgate::Area_Dialogue::textFadeTime)
        .Field("typedText", &Mossgate::Area_Dialogue::typedText)
        .Field("dialogueTextPause", &Mossgate::Area_Dialogue::dialogueTextPause)
        .Field("dialogue", &Mossgate::Area_Dialogue::dialogue);

    engine::ComponentRegistry::Register<Mob>("Mob").Field("Skin", &Mob::Skin);
    engine::ComponentRegistry::Register<SubAnimation>("SubAnimation")
        .Field("sourceAnimation", &SubAnimation::sourceAnimation)
        .Field("renderer", &SubAnimation::renderer);
    engine::ComponentRegistry::Register<Attack_Timer>("Attack_Timer");
    // The type registers no fields; its one entry in the registries besides its name is this
    // method, found by the quoted string.
    engine::MethodRegistry::Register<Attack_Timer>().Method("AttackTimer", &Attack_Timer::AttackTimer);
    engine::ComponentRegistry::Register<Eight_Direction_Movement>("Eight_Direction_Movement")
        .Field("playerAnimatior", &Eight_Direction_Movement::playerAnimatior);
    engine::ComponentRegistry::Register<OrderInLayer_Moving>("OrderInLayer_Moving")
        .Field("spriteRend", &OrderInLayer_Moving::spriteRend);
    // The target passes through SetTarget, as it does for the follow camera, so the way the
    // reference is held can change without touching the registered field.
    engine::ComponentRegistry::Register<CopyPosition>("CopyPosition")
        .Field("x", &CopyPosition::x)
        .Field("y", &CopyPosition::y)
        .Field("z", &CopyPosition::z)
        .Field<engine::GameObject*>("target", [](CopyPosition& c, engine::GameObject* t) { c.SetTarget(t); });
    engine::ComponentRegistry::Register<DefaultVelocity>("DefaultVelocity")
        .Field("rigidBody", &DefaultVelocity::rigidBody)
        .Field("velocity", &DefaultVelocity::velocity);
    // The agent is given as a component pointer, not a game object, so the value has to resolve to
    // a NavMeshAgent2D. SetAgent receives it, which leaves the gizmo in charge of how it holds the
    // reference.
    engine::ComponentRegistry::Register<NavmeshPath2DGizmo>("NavmeshPath2DGizmo")
        .Field<NavMeshAgent2D*>("agent", [](NavmeshPath2DGizmo& g, NavMeshAgent2D* a) { g.SetAgent(a); });
    engine::ComponentRegistry::Register<DestroyAfter>("DestroyAfter").Field("time", &DestroyAfter::time);
    engine::ComponentRegistry::Register<TextMeshCopyText>("TextMeshCopyText")
        .Field("source", &TextMeshCopyText::source)
        .Field("destination", &TextMeshCopyText::destination);
    engine::ComponentRegistry::Register<TextMeshFadeAlpha>("TextMeshFadeAlpha")
        .Field("textMesh", &TextMeshFadeAlpha::textMesh)
        .Field("delay", &TextMeshFadeAlpha::delay)
        .Field("duration", &TextMeshFadeAlpha::duration);
    // The two colours use list setters because they are given as numbers and not as engine::Color.
    // A three-number effectColor therefore sets its alpha to 1, whatever it was before. m_size is
    // CustomOutline's own member, unrelated to the culling box's field of the same name.
    engine::ComponentRegistry::Register<CustomOutline>("CustomOutline")
        .Field("m_size", &CustomOutline::m_size)
        .Field("glintEffect", &CustomOutline::glintEffect)
        .Field("glintVertex", &CustomOutline::glintVertex)
        .Field("glintWidth", &CustomOutline::glintWidth)
        .Field<std::vector<float>>("glintColor", ColorSetter(&CustomOutline::glintColor))
        .Field<std::vector<float>>("effectColor", ColorSetter(&CustomOutline::effectColor))
        .Field("useGraphicAlpha", &CustomOutline::useGraphicAlpha);

    // Registered by name alone, so whatever this view needs must reach it by another way than
    // registered fields.
    engine::ComponentRegistry::Register<WorldObjectView>("WorldObjectView");

    // All six settings bind straight to members with no checking setter, so a number is passed on
    // without a range test or a warning here.
    engine::ComponentRegistry::Register<DemoWanderer>("DemoWanderer")
        .Field("speed", &DemoWanderer::speed)
        .Field("range", &DemoWanderer::range)
        .Field("followedByCamera", &DemoWanderer::followedByCamera)
        .Field("seed", &DemoWanderer::seed)
        .Field("arrivalSound", &DemoWanderer::arrivalSound)
        .Field("villageArea", &DemoWanderer::villageArea);
}

void InstallPresentation() {
    // The check comes first so that a headless process opens no window and no sound device, and
    // gets neither the culling service nor the equipment sprites. Component registration doesn't
    // depend on it.
    if (engine::Application::IsHeadless()) return;
    // Graphics goes first, because the script's input joins the events of the window it opens.
    engine::Graphics::Install();
    // The script's input joins the window's events, before the widgets read the pointer.
    engine::UiScript::InstallFromCommandLine();
    engine::AudioSystem::Install(true);
    engine::EventSystem::Install();
    // The last two are the presentation's own services; the calls before them install engine ones.
    CullingService::Install();
    EquipmentSprites::Install();
}

}  // namespace zarvo
