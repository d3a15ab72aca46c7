/*
 * Hands out pooled audio sources and tracks what runs on them. PlayLoop records a source under a
 * key and returns that key, which StopLoop later uses to fade out or clear the track, while Update
 * retires delayed sounds that have finished. BGM sits on top, remembering the current key and clip
 * so that changing tracks fades one out as the other fades in.
 */
#include "presentation/sound/Sound.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/time/Time.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo::Vexa {
namespace {

// The smallest positive float, so a fade time of 0 or less takes the immediate path.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

// to_chars writes the shortest text that reads back as the same float, such as "12.5", and adds no
// terminator, hence the explicit end.
std::string TimeText(float seconds) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

// Stopping the source is what returns it to the pool, as idle sources are found by IsPlaying. The
// record itself stays in its list until the caller erases it.
void LoopSoundInfo::Clear() {
    if (audioSrc) {
        audioSrc->Stop();
        audioSrc->clip = nullptr;
    }
    key.clear();
    clip = nullptr;
    audioSrc = nullptr;
}

void Sound::Start() {
    for (int i = 0; i < AUDIO_POOL_SIZE; ++i) {
        auto& s = Owner().AddComponent<engine::AudioSource>();
        s.SetMute(isMute_);
        audioPool.push_back(&s);
    }
}

void Sound::Update() {
    std::erase_if(delayedSounds, [](LoopSoundInfo& d) {
        if (d.audioSrc && d.audioSrc->IsPlaying()) return false;
        d.Clear();
        return true;
    });
}

void Sound::SetMute(bool mute) {
    // Remembered as well as applied, so sources added later start with the same setting.
    isMute_ = mute;
    for (auto* s : audioPool) s->SetMute(mute);
}

void Sound::SetBgmVolume(float volume) {
    bgmVolume_ = volume;
    for (auto& l : loopSounds)
        if (l.audioSrc) l.audioSrc->SetVolume(volume);
}

// Never returns null, but does not reserve the source: until it plays, the next call can return
// the same one.
engine::AudioSource* Sound::GetUnusedAudioSource() {
    for (auto* s : audioPool)
        if (!s->IsPlaying()) return s;
    auto& added = Owner().AddComponent<engine::AudioSource>();
    added.SetMute(isMute_);
    audioPool.push_back(&added);
    return &added;
}

engine::AudioSource* Sound::PlayOnce(const engine::AudioClipRef& clip, float volume) {
    engine::AudioSource* s = GetUnusedAudioSource();
    // Any switch value other than 1 silences the sound instead of scaling it: volume 0.8 with the
    // switch at 0.5 gives 0. The source still plays and stays busy.
    s->SetVolume(sfxVolume_ == 1 ? volume : 0);
    s->PlayOneShot(clip);
    return s;
}

void Sound::StopAudioSource(engine::AudioSource* source) {
    if (source) source->Stop();
}

std::string Sound::PlayLoop(const engine::AudioClipRef& clip, float volume, float fadeTime) {
    if (!clip) {
        Logs::Error("Sound : PlayLoop : clip not found");
        // BGM treats the empty key as nothing to stop.
        return {};
    }
    engine::AudioSource* s = GetUnusedAudioSource();
    const float level = bgmVolume_ == 1 ? volume : 0;
    s->SetVolume(level);
    s->clip = clip;
    s->loop = true;
    s->Play();
    // A clip "Theme" started at 12.5 s gets "Theme12.5", and a second one in that frame
    // "Theme12.5#2".
    std::string key = clip->Name() + TimeText(static_cast<float>(engine::Time::GameTime()));
    // Two loops of one clip started in the same frame still get keys of their own.
    for (int n = 2; IsPlayLoop(key); ++n)
        key = clip->Name() + TimeText(static_cast<float>(engine::Time::GameTime())) + "#" + std::to_string(n);
    loopSounds.push_back({key, clip, s});
    // The fade aims at level, so a loop that is switched off stays at 0 throughout.
    if (fadeTime > kEpsilon) {
        s->SetVolume(0);
        StartRoutine(FadeIn(s, fadeTime, level));
    }
    return key;
}

engine::Routine Sound::FadeIn(engine::AudioSource* source, float fadeTime, float target) {
    for (float elapsed = 0; elapsed < fadeTime;) {
        // Linear: target 0.3 over 0.5 s stands at 0.15 after 0.25 s.
        source->SetVolume(target * elapsed / fadeTime);
        co_await engine::NextFrame{};
        elapsed += static_cast<float>(engine::Time::DeltaTime());
    }
    source->SetVolume(target);
}

// An unknown key does nothing. Clear has to precede the erase, since dropping the record alone
// would leave the source playing.
void Sound::ClearLoop(const std::string& key) {
    auto it = std::find_if(loopSounds.begin(), loopSounds.end(), [&](const LoopSoundInfo& l) { return l.key == key; });
    if (it == loopSounds.end()) return;
    it->Clear();
    loopSounds.erase(it);
}

// The key is taken by value because the routine outlives the call, and BGM overwrites its bgmKey
// right after asking for the fade.
engine::Routine Sound::FadeOut(std::string key, float fadeTime) {
    auto find = [&]() -> LoopSoundInfo* {
        for (auto& l : loopSounds)
            if (l.key == key) return &l;
        return nullptr;
    };
    LoopSoundInfo* record = find();
    if (!record || !record->audioSrc) {
        ClearLoop(key);
        co_return;
    }
    const float from = record->audioSrc->Volume();
    for (float elapsed = 0; elapsed < fadeTime;) {
        // Found again after every wait: adding or erasing loops can move the records, and the loop
        // may have been cleared meanwhile, which ends the fade.
        record = find();
        if (!record || !record->audioSrc) break;
        record->audioSrc->SetVolume(from + (0 - from) * (elapsed / fadeTime));
        co_await engine::NextFrame{};
        elapsed += static_cast<float>(engine::Time::DeltaTime());
    }
    if ((record = find()) && record->audioSrc) record->audioSrc->SetVolume(0);
    ClearLoop(key);
}

// With a fade, the record stays listed until the fade ends, so IsPlayLoop remains true for that
// time.
void Sound::StopLoop(const std::string& key, float fadeTime) {
    if (fadeTime > kEpsilon)
        StartRoutine(FadeOut(key, fadeTime));
    else
        ClearLoop(key);
}

bool Sound::IsPlayLoop(const std::string& key) const {
    return std::any_of(loopSounds.begin(), loopSounds.end(), [&](const LoopSoundInfo& l) { return l.key == key; });
}

void Sound::StopAllLoopSounds() {
    for (auto& l : loopSounds) l.Clear();
    loopSounds.clear();
}

void Sound::PlayDelayed(const engine::AudioClipRef& clip, float delay, float volume) {
    engine::AudioSource* s = GetUnusedAudioSource();
    s->SetVolume(volume);
    s->clip = clip;
    // The pooled source may have carried a loop before, so the flag is reset.
    s->loop = false;
    s->PlayDelayed(delay);
    // No key is needed, since delayed sounds are never looked up by one.
    delayedSounds.push_back({{}, clip, s});
}

void Sound::ClearDelayedSounds() {
    for (auto& d : delayedSounds) d.Clear();
    delayedSounds.clear();
}

void BGM::StopBGM() {
    if (!bgmKey.empty()) Sound::Instance()->StopLoop(bgmKey, 0.5f);
    // Forgetting the clip lets the same track be started again after a stop.
    lastClip = nullptr;
}

void BGM::Play(const engine::AudioClipRef& clip, float volume) {
    // A repeated request leaves the running track alone. A null clip passes this test, stops the
    // music and yields an empty key.
    if (lastClip && lastClip == clip) return;
    // Has to run before the two assignments, because it uses the old key and resets lastClip. The
    // old track keeps its source while fading, so the new one gets another.
    StopBGM();
    lastClip = clip;
    bgmKey = Sound::Instance()->PlayLoop(clip, volume, 0.5f);
}

void BGM::PlayStart() { Play(lobby, 0.3f); }
void BGM::PlayVillage() { Play(village, 0.4f); }

}  // namespace zarvo::Vexa
