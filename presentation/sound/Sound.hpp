#pragma once
// A pooled sound player: one-shots on idle pooled sources (the pool grows by one source
// whenever all are busy), keyed looping tracks with fades, and delayed one-shots. Its
// switches are exact: loops get their volume only while bgmVolume is 1, one-shots only
// while sfxVolume is 1. A Sound placed in a scene does not make itself the instance;
// Instance finds it when its object is named "Sound".
#include <string>
#include <vector>

#include "engine/audio/AudioSource.hpp"
#include "engine/routines/Routine.hpp"
#include "presentation/sound/Singleton.hpp"

namespace zarvo::Vexa {

struct LoopSoundInfo {
    std::string key;
    engine::AudioClipRef clip;
    engine::AudioSource* audioSrc = nullptr;
    void Clear();
};

class Sound : public Singleton<Sound> {
public:
    static constexpr const char* kTypeName = "Sound";
    static constexpr int AUDIO_POOL_SIZE = 5;

    std::vector<engine::AudioSource*> audioPool;
    std::vector<LoopSoundInfo> loopSounds;
    std::vector<LoopSoundInfo> delayedSounds;

    bool Mute() const { return isMute_; }
    void SetMute(bool mute);
    float BgmVolume() const { return bgmVolume_; }
    void SetBgmVolume(float volume);
    float SfxVolume() const { return sfxVolume_; }
    void SetSfxVolume(float volume) { sfxVolume_ = volume; }

    engine::AudioSource* PlayOnce(const engine::AudioClipRef& clip, float volume);
    void StopAudioSource(engine::AudioSource* source);
    std::string PlayLoop(const engine::AudioClipRef& clip, float volume, float fadeTime);
    void StopLoop(const std::string& key, float fadeTime);
    bool IsPlayLoop(const std::string& key) const;
    void StopAllLoopSounds();
    void PlayDelayed(const engine::AudioClipRef& clip, float delay, float volume);
    void ClearDelayedSounds();
    // The first idle pooled source; a new one when every source plays.
    engine::AudioSource* GetUnusedAudioSource();

protected:
    void Awake() override {}
    void Start() override;
    void Update() override;

private:
    engine::Routine FadeIn(engine::AudioSource* source, float fadeTime, float target);
    engine::Routine FadeOut(std::string key, float fadeTime);
    void ClearLoop(const std::string& key);

    bool isMute_ = false;
    float bgmVolume_ = 0;
    float sfxVolume_ = 0;
};

// The game's music switcher on Sound: a lobby track and a village track.
class BGM : public Singleton<BGM> {
public:
    static constexpr const char* kTypeName = "BGM";

    engine::AudioClipRef lobby;
    engine::AudioClipRef village;
    std::string bgmKey;
    engine::AudioClipRef lastClip;

    void StopBGM();
    void PlayStart();
    void PlayVillage();

private:
    void Play(const engine::AudioClipRef& clip, float volume);
};

}  // namespace zarvo::Vexa
