#pragma once
// The game's sound player on the client: three music sources (intro, village, battle) of
// which at most one plays, and a pool of sources for short effects asked for by the clip's
// name. The first instance becomes the shared `instance` and survives scene loads; a later
// one destroys its own object. "Sound" and "SoundEffect" are read from the preferences when
// it is created (stored with 1 when missing); "SoundEffect" 0 silences every effect.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Component.hpp"
#include "world/services/SoundEffects.hpp"

namespace engine {
class Prefs;
}

namespace zarvo {

// The shared instance is also the world's sound player (SoundEffects).
class AudioPlayer : public engine::Component, public SoundEffects {
public:
    static AudioPlayer* instance;
    engine::AudioSource* bgm_Intro = nullptr;
    engine::AudioSource* bgm_village = nullptr;
    engine::AudioSource* bgm_battle1 = nullptr;
    std::vector<engine::AudioSource*> AudioSources;
    std::vector<engine::AudioClipRef> Effects;
    static std::int32_t nPlayEffect;
    static std::int32_t nSound;

    // Plays the effect clip named `effect` once on the first idle pooled source; dropped
    // when none is idle, when effects are off, or when not exactly one clip has the name.
    void PlayEffect(std::string_view effect) override;
    void BGMStop();
    void PlayStart();
    void PlayVillage() override;
    void PlayBattle1() override;

    // The effect volume of a listed name; none leaves the source's volume as it was.
    static const float* EffectVolume(std::string_view effect);
    // The preferences read at creation (the device's unless a test sets others).
    static void UsePreferences(engine::Prefs* prefs);
    // Scene setter: the effect clips by name.
    void SetEffectNames(const std::vector<std::string>& names);

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zarvo
