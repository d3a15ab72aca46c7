/*
 * Plays clips as voices whose start and end come from unscaled time, so a source knows whether it
 * is playing even when no device is open. Play, PlayDelayed and PlayOneShot add a voice, and Start
 * gives it a mixer channel if it can. Tick, run for the listed sources by an early step of the
 * frame, starts delayed voices and removes finished ones. AudioSystem opens and closes the device,
 * whose state is kept together with the list of sources.
 */
#include "engine/audio/AudioSource.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <limits>

#include "engine/app/Application.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/time/Time.hpp"

namespace engine {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

struct MixerState {
    bool device = false;
    bool hooked = false;
    float master = 1;
    std::vector<AudioSource*> sources;
};

MixerState& M() {
    static MixerState m;
    return m;
}

}  // namespace

// The list holds raw pointers and owns nothing, so OnDestroy has to take the source out again; a
// pointer left behind would be ticked after its object is gone.
void AudioSource::Awake() { M().sources.push_back(this); }

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    Stop();
    auto& s = M().sources;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

std::vector<AudioSource*> AudioSource::All() { return M().sources; }

void AudioSource::SetVolume(float volume) {
    volume_ = std::max(0.0f, volume);
    for (const auto& v : voices_) ApplyVolume(v);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    for (const auto& v : voices_) ApplyVolume(v);
}

void AudioSource::ApplyVolume(const Voice& v) const {
    if (v.channel < 0) return;
    const float scale = v.scale < 0 ? 1.0f : v.scale;  // the source's own clip plays at full scale
    const float level = mute_ ? 0.0f : std::clamp(volume_ * scale * M().master, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest step of MIX_MAX_VOLUME, which is 128: volume 0.5 with
    // master 0.5 gives level 0.25, so 32.
    Mix_Volume(v.channel, static_cast<int>(level * MIX_MAX_VOLUME + 0.5f));
}

void AudioSource::Start(Voice& v) {
    v.started = true;
    v.start = Time::UnscaledTime();
    // Just the source's own clip loops; a one-shot ends after its length even when loop is on.
    v.end = (loop && v.scale < 0) ? kForever : v.start + v.clip->Length();
    if (!M().device) return;
    if (Mix_Chunk* chunk = v.clip->Chunk()) {
        // The first -1 asks for a free channel; the last argument is -1 to repeat or 0 to play
        // once. With no channel free the result is -1: ApplyVolume then returns at once, and the
        // voice still runs out by time.
        v.channel = Mix_PlayChannel(-1, chunk, v.end == kForever ? -1 : 0);
        ApplyVolume(v);
    }
}

void AudioSource::Halt(Voice& v) {
    // The channel may have passed to another sound since, so it is halted only while it still
    // holds this clip's samples.
    if (v.channel >= 0 && M().device && Mix_GetChunk(v.channel) == v.clip->Chunk()) Mix_HaltChannel(v.channel);
    v.channel = -1;
}

void AudioSource::Play() {
    Stop();
    if (!clip || !IsActiveAndEnabled()) return;
    // A negative scale marks the source's own clip, which follows `loop`.
    voices_.push_back({clip, -1, 0, 0, -1, false});
    Start(voices_.back());
}

void AudioSource::PlayDelayed(double seconds) {
    Stop();
    if (!clip || !IsActiveAndEnabled()) return;
    const double at = Time::UnscaledTime() + std::max(0.0, seconds);
    // Both times hold the due moment until Start sets the real ones.
    voices_.push_back({clip, -1, at, at, -1, false});
    if (seconds <= 0) Start(voices_.back());
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled()) return;
    lastOneShot_ = oneShot;
    // Added without Stop, so one-shots overlap each other and the source's own clip. The scale is
    // raised to at least 0, since a negative one would mark the own clip.
    voices_.push_back({oneShot, -1, 0, 0, std::max(0.0f, volumeScale), false});
    Start(voices_.back());
}

void AudioSource::Stop() {
    for (auto& v : voices_) Halt(v);
    voices_.clear();
}

bool AudioSource::IsPlaying() const {
    const double now = Time::UnscaledTime();
    for (const auto& v : voices_)
        if (!v.started || v.end > now) return true;
    return false;
}

void AudioSource::Tick(double now) {
    for (auto& v : voices_)
        if (!v.started && v.start <= now) Start(v);
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->started && it->end <= now) {
            it->channel = -1;  // the mixer has finished it (or is about to)
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioSource::UpdateAll() {
    const double now = Time::UnscaledTime();
    const auto sources = M().sources;
    for (AudioSource* s : sources) s->Tick(now);
}

bool AudioSystem::Install(bool openDevice) {
    auto& m = M();
    if (!m.hooked) {
        // Added with or without a device, since voices must start and expire by time either way.
        Application::AddEarlyStep(&AudioSource::UpdateAll);
        m.hooked = true;
    }
    if (!openDevice || m.device) return m.device;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        EngineLog::Info(std::string("No sound device (") + SDL_GetError() + "): playing silence");
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        EngineLog::Info(std::string("No sound device (") + Mix_GetError() + "): playing silence");
        // Undoes the initialization above, so a failed open does not leave the audio subsystem
        // running.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(64);
    m.device = true;
    return true;
}

bool AudioSystem::HasDevice() { return M().device; }
float AudioSystem::MasterVolume() { return M().master; }
void AudioSystem::SetMasterVolume(float volume) { M().master = std::clamp(volume, 0.0f, 1.0f); }

void AudioSystem::Close() {
    auto& m = M();
    // Stopped while the device is still open, as Halt needs it to silence the channels.
    for (AudioSource* s : m.sources) s->Stop();
    if (m.device) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(0) == 0) SDL_Quit();  // releases SDL's D-Bus link too
    }
    m.device = false;
    m.hooked = false;
}

}  // namespace engine
