// Audio sources follow their clips' lengths on the clock without a device: one-shots end,
// a delayed start counts as playing, loops play until stopped, disabling stops.
#include "engine/audio/AudioSource.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;

TEST_F(EngineTest, AudioSourcesPlayForTheirClipsLengthWithoutADevice) {
    auto& s = GameObject::Create("Speaker").AddComponent<AudioSource>();
    AudioSystem::Install(false);
    s.PlayOneShot(AudioClip::Silent("blip", 0.5));
    EXPECT_TRUE(s.IsPlaying());
    Frames(2, 0.25);
    EXPECT_FALSE(s.IsPlaying());

    s.clip = AudioClip::Silent("tune", 1);
    s.PlayDelayed(1);
    EXPECT_TRUE(s.IsPlaying()) << "pending counts as playing";
    Frames(6, 0.25);  // starts at 1 s, ends at 2 s
    EXPECT_TRUE(s.IsPlaying());
    Frames(3, 0.25);
    EXPECT_FALSE(s.IsPlaying());

    s.loop = true;
    s.Play();
    Frames(20, 0.25);
    EXPECT_TRUE(s.IsPlaying());
    s.SetEnabled(false);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(AudioClip::Find("no such sound"), nullptr);
    AudioSystem::Close();
}

}  // namespace
}  // namespace enginetest
