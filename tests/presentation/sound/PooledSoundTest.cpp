// The pooled sound player and the music switcher.
#include "engine/audio/AudioSource.hpp"
#include "engine/core/SceneManager.hpp"
#include "presentation/sound/Sound.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using namespace zarvo;

// Plays clips through the shared sound object and follows them by the string keys that looped
// sounds return. Frames drive the fades, and the tests look into the source pool and the loop list
// to see which sources are taken. The music switcher plays through the same object, so its track
// shows up as an entry in that loop list.
class PooledSoundTest : public PresentationTest {};

TEST_F(PooledSoundTest, PooledSoundKeysLoopsGrowsThePoolAndFadesOut) {
    auto& sound = *Vexa::Sound::Instance();
    Frames(1, 0.25);  // its first frame makes the five sources
    ASSERT_EQ(sound.audioPool.size(), 5u);
    auto clip = AudioClip::Silent("village", 3);
    sound.SetSfxVolume(0.5f);
    EXPECT_EQ(sound.PlayOnce(clip, 0.8f)->Volume(), 0) << "only exactly 1 lets the volume through";
    // At full music volume the loops below reach the volume they ask for.
    sound.SetBgmVolume(1);
    const std::string first = sound.PlayLoop(clip, 0.4f, 0);
    const std::string second = sound.PlayLoop(clip, 0.4f, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(sound.IsPlayLoop(first) && sound.IsPlayLoop(second));
    // The key joins the clip's name and the 0.25 s run so far; the second loop starts at the same
    // moment and still gets another key.
    EXPECT_EQ(first, "village0.25");
    sound.PlayLoop(clip, 0.4f, 0);
    sound.PlayLoop(clip, 0.4f, 0);
    EXPECT_EQ(sound.audioPool.size(), 5u);
    sound.PlayLoop(clip, 0.4f, 0);  // five loops and the one-shot: a sixth source
    EXPECT_EQ(sound.audioPool.size(), 6u);
    EXPECT_EQ(sound.PlayLoop(nullptr, 1, 0), "");
    EXPECT_TRUE(Logged("Sound : PlayLoop : clip not found"));

    // Kept as a pointer because the loop's entry goes away while its source stays in the pool.
    AudioSource* src = sound.loopSounds.front().audioSrc;
    sound.StopLoop(first, 0.5f);
    Frames(1, 0.25);
    // 0.4 × (1 - 0.25 / 0.5) = 0.2.
    EXPECT_NEAR(src->Volume(), 0.2f, 1e-5) << "halfway down after 0.25 s";
    Frames(2, 0.25);
    EXPECT_FALSE(sound.IsPlayLoop(first));
    EXPECT_FALSE(src->IsPlaying());

    const std::string faded = sound.PlayLoop(clip, 0.4f, 0.5f);
    EXPECT_EQ(sound.loopSounds.back().audioSrc->Volume(), 0);
    // 0.75 s is longer than the 0.5 s fade, so an overshoot past 0.4 would show.
    Frames(3, 0.25);
    EXPECT_FLOAT_EQ(sound.loopSounds.back().audioSrc->Volume(), 0.4f) << "the fade-in ends at the asked volume";
    (void)faded;
}

TEST_F(PooledSoundTest, MusicSwitcherIgnoresTheTrackAlreadyStarted) {
    auto& bgm = *Vexa::BGM::Instance();
    bgm.lobby = AudioClip::Silent("lobby", 5);
    Frames(1, 0.1);
    bgm.StopBGM();
    bgm.PlayStart();
    const std::string key = bgm.bgmKey;
    EXPECT_FALSE(key.empty());
    Frames(1, 0.1);
    bgm.PlayStart();
    // An unchanged key and a single loop show that the second call started nothing.
    EXPECT_EQ(bgm.bgmKey, key);
    EXPECT_EQ(Vexa::Sound::Instance()->loopSounds.size(), 1u);
}

}  // namespace
}  // namespace presentationtest
