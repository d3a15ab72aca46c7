#pragma once
// The sound player as the world calls it: effects by clip name and the two music
// switches. Client-side only; nothing of it reaches the wire. The presentation layer
// installs the real player; until then (and on servers) the silent one answers.
//
// PlayEffect plays nothing when the preference "SoundEffect" is 0 (a missing preference
// reads as 1) or when every pooled source is busy; a missing clip, or several clips of one
// name, is passed over without a message. PlayVillage and PlayBattle1 stop the three music
// sources, then play one.
#include <optional>
#include <string_view>

namespace zarvo {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void PlayEffect(std::string_view effectName) = 0;
    virtual void PlayVillage() = 0;
    virtual void PlayBattle1() = 0;

    // The volume that an effect of that name is played at, when it has its own.
    static std::optional<float> EffectVolume(std::string_view effectName);

    // The installed player, or the silent one.
    static AudioPlayer& instance();
    static void Install(AudioPlayer* player);
};

}  // namespace zarvo
