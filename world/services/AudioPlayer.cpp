/*
 * Routes sound calls to one process-wide player through a plain pointer. While the pointer is null
 * a silent object answers, so callers can use the result of instance() without a check.
 */
#include "world/services/AudioPlayer.hpp"

#include <array>
#include <utility>

namespace zarvo {
namespace {

class SilentAudioPlayer final : public AudioPlayer {
public:
    void PlayEffect(std::string_view) override {}
    void PlayVillage() override {}
    void PlayBattle1() override {}
};

SilentAudioPlayer silent;
AudioPlayer* installed = nullptr;

// Looked up by exact, case-sensitive name: "Shot" gives 0.6, while "shot" finds no entry and gives
// nullopt.
constexpr std::array<std::pair<std::string_view, float>, 12> kVolumes{{
    {"sword", 0.3f}, {"button", 0.4f}, {"Shot", 0.6f}, {"Eagle", 2.0f}, {"arrow_hit", 0.4f}, {"potion", 1.5f},
    {"clare skill", 0.3f}, {"Fire_Explosion", 0.7f}, {"Ghost2", 0.3f}, {"Event 13", 1.5f}, {"hammer drop", 0.5f},
    {"Equip (Chain Mail)", 1.5f},
}};

}  // namespace

std::optional<float> AudioPlayer::EffectVolume(std::string_view effectName) {
    for (const auto& [name, volume] : kVolumes)
        if (name == effectName) return volume;
    return std::nullopt;
}

AudioPlayer& AudioPlayer::instance() { return installed ? *installed : silent; }

// The pointer is not owned, so pass null before destroying the installed player.
void AudioPlayer::Install(AudioPlayer* player) { installed = player; }

}  // namespace zarvo
