// The sound player's effect pool with SDL's dummy audio driver: busy sources drop effects,
// the volume table and its carry-over, the effect switch from the preferences, and the
// shared instance.
#include <cstdlib>

#include "engine/audio/AudioSource.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/prefs/Prefs.hpp"
#include "presentation/sound/AudioPlayer.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using zarvo::AudioPlayer;

// Builds a sound player over a small pool of audio sources and reads back from those sources what
// became of the effects it was asked for. The fixture opens the audio system, then hands a new
// preference store to the player class; tests build a player, play effects by name and let
// simulated frames run the clips out. The preferences and the player instance are shared
// statically, so one player must be gone before another can take its place.
class AudioPlayerTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(AudioSystem::Install(true)) << "the dummy driver opens";
        prefs = std::make_unique<Prefs>(folder.Path().string());
        AudioPlayer::UsePreferences(prefs.get());
    }
    // The player class holds a plain pointer to the preferences, which die with the fixture, so it
    // is cleared here.
    void TearDown() override {
        PresentationTest::TearDown();
        AudioSystem::Close();
        AudioPlayer::UsePreferences(nullptr);
    }
    AudioPlayer& Player(int pool) {
        auto& o = GameObject::Create("Sound");
        auto& p = o.AddComponent<AudioPlayer>();
        for (int i = 0; i < pool; ++i)
            p.AudioSources.push_back(&GameObject::Create("Effect" + std::to_string(i), &o).AddComponent<AudioSource>());
        p.SetEffectNames({"sword", "Equipment", "Event 11", "potion"});
        return p;
    }

    // Declared before the preferences built on its path, so it is destroyed after them.
    enginetest::TempFolder folder;
    std::unique_ptr<Prefs> prefs;
};

TEST_F(AudioPlayerTest, BusySourcesDropEffectsAndFreeOnesPlayAgain) {
    auto& p = Player(2);
    p.PlayEffect("sword");
    p.PlayEffect("potion");
    ASSERT_TRUE(p.AudioSources[0]->IsPlaying());
    ASSERT_TRUE(p.AudioSources[1]->IsPlaying());
    p.PlayEffect("Equipment");  // nothing idle: dropped, nothing stopped
    EXPECT_EQ(p.AudioSources[0]->LastOneShot()->Name(), "sword");
    EXPECT_EQ(p.AudioSources[1]->LastOneShot()->Name(), "potion");
    Frames(1, 0.5);  // both clips are shorter than half a second
    EXPECT_FALSE(p.AudioSources[0]->IsPlaying());
    p.PlayEffect("Equipment");
    EXPECT_EQ(p.AudioSources[0]->LastOneShot()->Name(), "Equipment");
    // Source 1 is idle here, so its silence comes from the unknown name and not from a full pool.
    p.PlayEffect("no such clip");  // silently not played
    EXPECT_FALSE(p.AudioSources[1]->IsPlaying());
}

TEST_F(AudioPlayerTest, ListedNamesSetTheVolumeAndOthersKeepTheLastOne) {
    auto& p = Player(1);
    AudioSource& s = *p.AudioSources[0];
    struct Case {
        const char* effect;
        float volume;
    };
    // The order matters: one source serves all four cases, and a name without a volume of its own
    // is expected to show the one left by the case before.
    for (Case c : {Case{"sword", 0.3f}, {"Equipment", 0.3f}, {"potion", 1.5f}, {"Event 11", 1.5f}}) {
        Frames(1, 1.0);  // the previous effect has ended
        p.PlayEffect(c.effect);
        EXPECT_TRUE(s.IsPlaying()) << c.effect;
        EXPECT_FLOAT_EQ(s.Volume(), c.volume) << c.effect;
    }
}

TEST_F(AudioPlayerTest, TheEffectSwitchComesFromThePreferences) {
    {
        auto& p = Player(1);
        EXPECT_EQ(prefs->GetInt("Sound"), 1) << "a fresh device gets both keys";
        EXPECT_EQ(prefs->GetInt("SoundEffect"), 1);
        // Without this the players built below would be duplicates and destroy themselves.
        Destroy(p.Owner());
        Frames(1, 0.1);
    }
    // A stored 2 still plays, so the switch is not a test for exactly 1.
    for (auto [stored, plays] : {std::pair{0, false}, {2, true}}) {
        prefs->SetInt("SoundEffect", stored);
        auto& p = Player(1);
        p.PlayEffect("sword");
        EXPECT_EQ(p.AudioSources[0]->IsPlaying(), plays) << "SoundEffect " << stored;
        Destroy(p.Owner());
        Frames(1, 1.0);
    }
}

TEST_F(AudioPlayerTest, ASecondPlayerDestroysItselfAndTheFirstStays) {
    auto& first = Player(1);
    auto& second = Player(1);
    EXPECT_EQ(AudioPlayer::instance, &first);
    // The duplicate is marked while it is being added, and its reference is not used after the
    // next frame.
    EXPECT_TRUE(second.Owner().IsDestroyed());
    Frames(1, 0.1);
    EXPECT_EQ(AudioPlayer::instance, &first);
    ASSERT_EQ(first.AudioSources.size(), 1u);
    first.PlayEffect("sword");
    EXPECT_TRUE(first.AudioSources[0]->IsPlaying());
}

}  // namespace
}  // namespace presentationtest
