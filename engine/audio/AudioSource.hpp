#pragma once
// A source that plays clips: its own clip (Play, PlayDelayed; looping for music) and
// one-shots over it. Whether it plays follows the clips' lengths on the unscaled clock,
// so a source behaves the same with a sound device, with the dummy driver and with none:
// "no device" is silence. IsPlaying is true while a delayed start is pending.
//
// Volumes above 1 are kept as set and limited to full volume at the mixer. Disabling or
// destroying the source stops it. Main thread only.
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Component.hpp"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    bool loop = false;

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute);

    void Play();
    void PlayDelayed(double seconds);
    void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1);
    void Stop();
    bool IsPlaying() const;
    // The clip of the last one-shot (for tests and logs).
    const AudioClipRef& LastOneShot() const { return lastOneShot_; }

    // Starts due delayed plays and ends finished ones; run once per frame.
    static void UpdateAll();
    static std::vector<AudioSource*> All();

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Voice {
        AudioClipRef clip;
        int channel = -1;
        double start = 0;
        double end = 0;  // infinite for a loop
        float scale = 1;
        bool started = false;
    };
    void Start(Voice& v);
    void Halt(Voice& v);
    void ApplyVolume(const Voice& v) const;
    void Tick(double now);

    float volume_ = 1;
    bool mute_ = false;
    std::vector<Voice> voices_;
    AudioClipRef lastOneShot_;
};

// The mixer: opened once by the client; every failure means silence.
class AudioSystem {
public:
    // Opens the device (SDL_AUDIODRIVER chooses the driver) and hooks UpdateAll into the
    // frame loop. False, with an info line, when there is no device.
    static bool Install(bool openDevice);
    static bool HasDevice();
    static float MasterVolume();
    static void SetMasterVolume(float volume);
    static void Close();
};

}  // namespace engine
