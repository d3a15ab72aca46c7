#pragma once
// The sound player as the world calls it: effects by clip name and the two music
// switches. Client-side only; nothing of it reaches the wire. The presentation layer's
// AudioPlayer installs itself here; until then (and on servers) the silent one answers.
//
// PlayEffect plays nothing when the preference "SoundEffect" is 0 (a missing preference
// reads as 1) or when every pooled source is busy; a missing clip, or several clips of one
// name, is passed over without a message. PlayVillage and PlayBattle1 stop the three music
// sources, then play one.
#include <string_view>

namespace zarvo {

class SoundEffects {
public:
    virtual ~SoundEffects() = default;
    virtual void PlayEffect(std::string_view effectName) = 0;
    virtual void PlayVillage() = 0;
    virtual void PlayBattle1() = 0;

    // The installed player, or the silent one.
    static SoundEffects& instance();
    // Installs `player` (null: back to the silent one).
    static void Install(SoundEffects* player);
};

}  // namespace zarvo
