/*
 * Holds one process-wide player pointer and falls back to a silent object, so callers need no null
 * check.
 */
#include "world/services/SoundEffects.hpp"

namespace zarvo {
namespace {

class SilentSoundEffects final : public SoundEffects {
public:
    void PlayEffect(std::string_view) override {}
    void PlayVillage() override {}
    void PlayBattle1() override {}
};

SilentSoundEffects silent;
SoundEffects* installed = nullptr;

}  // namespace

SoundEffects& SoundEffects::instance() { return installed ? *installed : silent; }

// Not owned: install null before destroying the player.
void SoundEffects::Install(SoundEffects* player) { installed = player; }

}  // namespace zarvo
