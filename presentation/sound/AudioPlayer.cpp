/*
 * Plays short effects on a pool of sources and switches between music tracks by stopping all of
 * them before starting one. Awake claims the static instance, registers it with SoundEffects and
 * loads the switches that PlayEffect consults. OnDestroy undoes the registration, but only for the
 * object that holds it.
 */
#include "presentation/sound/AudioPlayer.hpp"

#include <array>
#include <utility>

#include "engine/core/SceneManager.hpp"
#include "engine/prefs/Prefs.hpp"

namespace zarvo {
namespace {

// Names are compared exactly, including case and spaces. The array size has to match the list:
// fewer entries would leave blank names with volume 0.
constexpr std::array<std::pair<std::string_view, float>, 12> kEffectVolumes{{
    {"sword", 0.3f},
    {"button", 0.4f},
    {"Shot", 0.6f},
    {"Eagle", 2.0f},
    {"arrow_hit", 0.4f},
    {"potion", 1.5f},
    {"clare skill", 0.3f},
    {"Fire_Explosion", 0.7f},
    {"Ghost2", 0.3f},
    {"Event 13", 1.5f},
    {"hammer drop", 0.5f},
    {"Equip (Chain Mail)", 1.5f},
}};

engine::Prefs* preferences = nullptr;

// Writes the default back, so the key exists from the first run on.
int LoadOrCreate(engine::Prefs& prefs, std::string_view key) {
    if (prefs.HasKey(key)) return prefs.GetInt(key, 1);
    prefs.SetInt(key, 1);
    return 1;
}

}  // namespace

AudioPlayer* AudioPlayer::instance = nullptr;
std::int32_t AudioPlayer::nPlayEffect = 1;
std::int32_t AudioPlayer::nSound = 1;

// The pointer refers to the constant table and stays valid for the whole run; null means the name
// is not listed.
const float* AudioPlayer::EffectVolume(std::string_view effect) {
    for (const auto& [name, volume] : kEffectVolumes)
        if (name == effect) return &volume;
    return nullptr;
}

// Only the pointer is kept, and Awake reads it, so set it before the player is created and keep
// the object alive until then.
void AudioPlayer::UsePreferences(engine::Prefs* prefs) { preferences = prefs; }

// Replaces the whole list; a name without a clip is skipped.
void AudioPlayer::SetEffectNames(const std::vector<std::string>& names) {
    Effects.clear();
    for (const auto& n : names)
        if (auto clip = engine::AudioClip::Find(n)) Effects.push_back(std::move(clip));
}

void AudioPlayer::Awake() {
    if (!instance) {
        instance = this;
        SoundEffects::Install(this);
    } else {
        engine::Destroy(Owner());
    }
    // Runs for a duplicate too, so the shared switches are read again even when this object is
    // being destroyed.
    engine::Prefs& prefs = preferences ? *preferences : engine::Prefs::Device();
    nSound = LoadOrCreate(prefs, "Sound");
    nPlayEffect = LoadOrCreate(prefs, "SoundEffect");
    if (!Owner().IsDestroyed() && !Owner().Parent()) engine::SceneManager::DontDestroyOnLoad(Owner());
}

void AudioPlayer::OnDestroy() {
    // A duplicate's destruction must not unregister the player that is still in use.
    if (instance != this) return;
    instance = nullptr;
    SoundEffects::Install(nullptr);
}

void AudioPlayer::PlayEffect(std::string_view effect) {
    if (nPlayEffect == 0) return;
    engine::AudioSource* idle = nullptr;
    for (engine::AudioSource* s : AudioSources) {
        if (!s) return;  // an empty pool entry ends the attempt
        if (!s->IsPlaying()) {
            idle = s;
            break;
        }
    }
    if (!idle) return;
    engine::AudioClipRef clip;
    // The scan goes through the whole list instead of stopping at a hit, since a second clip of
    // the same name has to be noticed.
    int matches = 0;
    for (const auto& c : Effects) {
        if (c && c->Name() == effect) {
            clip = c;
            ++matches;
        }
    }
    if (matches != 1) return;
    idle->PlayOneShot(clip);
    if (const float* volume = EffectVolume(effect)) idle->SetVolume(*volume);
}

void AudioPlayer::BGMStop() {
    for (engine::AudioSource* s : {bgm_Intro, bgm_village, bgm_battle1})
        if (s) s->Stop();
}

void AudioPlayer::PlayStart() {
    BGMStop();
    if (bgm_Intro) bgm_Intro->Play();
}

// Stopping first means that a request for the track already playing starts it over.
void AudioPlayer::PlayVillage() {
    BGMStop();
    if (bgm_village) bgm_village->Play();
}

void AudioPlayer::PlayBattle1() {
    BGMStop();
    if (bgm_battle1) bgm_battle1->Play();
}

}  // namespace zarvo
