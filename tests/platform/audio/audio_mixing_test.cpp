// The stereo mix of a world: levels, distance, panning, mute, the mixer's gain and lowpass,
// and time kept the same way as the null device keeps it.
#include <gtest/gtest.h>

#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/service_test_world.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace rf {
namespace {

using testing_support::TestWorld;

// Frames per second asked of mix() in most tests here, so kRate frames make one second of sound.
// Buffers need twice as many floats, since left and right alternate.
constexpr int kRate = 22050;

// A flat clip makes every output sample the clip's value times the gains, so expected levels can
// be worked out by hand and do not depend on the playing position.
ClipRef constant(const char* name, float value, double seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(static_cast<size_t>(seconds * kClipSampleRate), value);
  return c;
}

// Pairs one listener at the origin with sources that play a flat 0.5 clip. Tests change one thing
// (place, volume, mixer, pause), call mix() directly and compare samples with 0.5 times the gains
// expected. Mixing also moves the sources forward in time, so each mix uses up some of the 2 s
// clip.
class AudioMixingTest : public testing::Test {
protected:
  // The clip has to be in the library before sourceAt() looks it up by name. The listener keeps
  // its default place and facing, looking along +z with +x on its right.
  void SetUp() override {
    audio().clips().add(constant("dc", 0.5f, 2));
    ear = t.world.createGameObject("camara")->addComponent<AudioListener>();
  }
  AudioSystem& audio() { return t.world.service<AudioSystem>(); }
  // Returns a source that is already playing. With a minimum distance of 1 the 3D level is 1
  // divided by the distance in metres, so 10 m gives 0.1.
  AudioSource* sourceAt(const Vec3& where, float blend) {
    GameObject* go = t.world.createGameObject("fuente");
    go->transform().setPosition(where);
    auto* s = go->addComponent<AudioSource>();
    s->setClip(audio().clips().find("dc"));
    s->spatialBlend = blend;
    s->minDistance = 1;
    s->maxDistance = 100;
    s->play();
    return s;
  }
  // The first frame of a short mix, left and right.
  std::pair<float, float> mixFirst(std::size_t frames = 64) {
    buffer.assign(2 * frames, 99.0f);  // stale content must be overwritten
    // The default 64 frames last about 3 ms, so repeated calls stay well inside the 2 s clip.
    audio().mix(buffer.data(), frames, kRate);
    return {buffer[0], buffer[1]};
  }
  TestWorld t;
  AudioListener* ear = nullptr;
  std::vector<float> buffer;
};

TEST_F(AudioMixingTest, LevelsAttenuationAndPan) {
  struct Case {
    const char* what;
    Vec3 where;
    float blend, volume;
    float left, right;
  };
  // Expected values are 0.5 times the gains. For half 3D at 10 m, the distance gain is halfway
  // between 1 and 0.1, which is 0.55; panning halfway to the right then leaves 0.5 of it on the
  // left: 0.5 * 0.55 * 0.5 = 0.1375, against 0.275 on the right.
  const Case cases[] = {
      {"2D at full volume", {50, 0, 0}, 0, 1, 0.5f, 0.5f},
      {"2D at half volume", {0, 0, 0}, 0, 0.5f, 0.25f, 0.25f},
      {"3D ahead at 2 m", {0, 0, 2}, 1, 1, 0.25f, 0.25f},
      {"3D right at 10 m", {10, 0, 0}, 1, 1, 0, 0.05f},
      {"3D left at 5 m", {-5, 0, 0}, 1, 1, 0.1f, 0},
      {"half 3D right at 10 m", {10, 0, 0}, 0.5f, 1, 0.1375f, 0.275f},
      {"volume above 1 is clamped", {0, 0, 0}, 0, 3, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* s = sourceAt(c.where, c.blend);
    s->volume = c.volume;
    auto [l, r] = mixFirst();
    EXPECT_NEAR(l, c.left, 1e-5f);
    EXPECT_NEAR(r, c.right, 1e-5f);
    // Removed at once, because sources add up and this one would otherwise be heard in the next
    // case.
    t.world.destroyImmediate(&s->gameObject());
  }
}

TEST_F(AudioMixingTest, TheListenersPlaceAndFacingCount) {
  sourceAt({10, 0, 0}, 1);
  // A quarter turn about the vertical axis points the listener along +x. The source at 10 m is
  // then dead ahead and equally loud on both sides: 0.5 * 0.1.
  ear->transform().setRotation(math::euler(0, 90, 0));  // facing the source
  auto [l, r] = mixFirst();
  EXPECT_NEAR(l, 0.05f, 1e-5f);
  EXPECT_NEAR(r, 0.05f, 1e-5f);
  ear->transform().setPosition({10, 0, -1});  // now 1 m in front
  std::tie(l, r) = mixFirst();
  // One metre is the minimum distance, so nothing is lost to distance and the full 0.5 comes
  // through.
  EXPECT_NEAR(l, 0.5f, 1e-5f);
}

TEST_F(AudioMixingTest, SourcesAddUp) {
  sourceAt({0, 0, 0}, 0);
  sourceAt({10, 0, 0}, 1);
  auto [l, r] = mixFirst();
  // The 3D source is fully to the right: it adds nothing on the left and 0.05 on the right.
  EXPECT_NEAR(l, 0.5f, 1e-5f);
  EXPECT_NEAR(r, 0.55f, 1e-5f);
}

TEST_F(AudioMixingTest, MuteAndNoListenerAreSilentButTimePasses) {
  AudioSource* s = sourceAt({0, 0, 0}, 0);
  s->mute = true;
  buffer.assign(2 * kRate, 0);
  audio().mix(buffer.data(), kRate, kRate);  // one second
  for (float v : buffer) ASSERT_EQ(v, 0.0f);
  EXPECT_NEAR(s->time(), 1.0, 1e-6);
  s->mute = false;
  ear->setEnabled(false);
  // A disabled listener no longer counts as the world's listener.
  EXPECT_EQ(audio().listener(), nullptr);
  audio().mix(buffer.data(), kRate, kRate);
  for (float v : buffer) ASSERT_EQ(v, 0.0f);
  EXPECT_FALSE(s->isPlaying());  // the 2 s clip has run out
}

TEST_F(AudioMixingTest, MixingKeepsTheSameTimeAsTheNullDevice) {
  AudioSource* mixed = sourceAt({0, 0, 0}, 0);
  mixed->pitch = 1.5f;
  std::vector<float> out(2 * 1000);
  // 29 blocks of 1000 frames at 48000 Hz are about 0.604 s, or 0.906 s into the clip at pitch 1.5.
  for (int i = 0; i < 29; ++i) audio().mix(out.data(), 1000, 48000);
  const double mixedSeconds = 29000.0 / 48000;
  EXPECT_NEAR(mixed->time(), mixedSeconds * 1.5, 1e-9);
  audio().advance(1 - mixedSeconds);  // one second in all, at pitch 1.5
  EXPECT_NEAR(mixed->time(), 1.5, 1e-9);
  // Another 0.34 s at pitch 1.5 moves 0.51 s, from 1.5 to 2.01, just past the end of the 2 s clip.
  audio().advance(0.34);
  EXPECT_FALSE(mixed->isPlaying());
}

TEST_F(AudioMixingTest, TheMixersLevelAndSnapshotsShapeTheOutput) {
  auto errors = audio().loadDefinitions(nlohmann::json::parse(R"({
    "mixer": {"name": "Mezclador",
              "parameters": {"value": {"default": 0, "role": "volumeDb", "exposed": true},
                             "nivel": {"default": 0, "role": "volumeDb"},
                             "corte": {"default": 22000, "role": "lowpassHz"}},
              "snapshots": {"normal": {}, "sordo": {"nivel": -20, "corte": 22000}},
              "snapshot": "normal"}})"));
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(errors.empty()) << errors.front();
  sourceAt({0, 0, 0}, 0);
  // -6.0206 dB is a gain of one half, so the 0.5 clip comes out at 0.25.
  audio().mixer().setFloat("value", -6.0206f);
  EXPECT_NEAR(mixFirst().first, 0.25f, 1e-5f);
  audio().mixer().setFloat("value", -80);  // muted from the settings panel
  // An exact zero: -80 dB is treated as silence rather than as a gain of 0.0001.
  EXPECT_EQ(mixFirst().first, 0.0f);
  audio().mixer().setFloat("value", 0);

  // The snapshot moves over real time as the world runs, even with the game paused.
  t.world.setTimeScale(0);
  ASSERT_TRUE(audio().mixer().transitionTo("sordo", 0.1f));
  // Three frames of 1/60 s are 0.05 s, half of the 0.1 s transition, so the level is halfway from
  // 0 to -20 dB.
  t.run(3, 1.0f / 60);  // half-way
  EXPECT_NEAR(audio().mixer().outputDb(), -10, 0.01f);
  t.run(6, 1.0f / 60);
  // Nine frames in all have passed the end of the transition: -20 dB is a gain of 0.1, and 0.5 *
  // 0.1 = 0.05.
  EXPECT_NEAR(mixFirst().first, 0.05f, 1e-4f);
  EXPECT_FALSE(audio().mixer().transitioning());
}

TEST_F(AudioMixingTest, TheLowpassMufflesHighSounds) {
  audio().clips().add(clips::tone("agudo", 5000, 1, 0.5f));
  AudioSource* s = sourceAt({0, 0, 0}, 0);
  s->setClip(audio().clips().find("agudo"));
  // sourceAt() had started "dc" and changing the clip stopped it, so the source must be started
  // again.
  s->play();
  // Measures the left channel over 0.2 s and leaves out the first 1000 frames, so that the start
  // of the block does not count. It runs twice, which uses 0.4 s of the 1 s tone.
  auto rms = [&] {
    std::vector<float> out(2 * 4410);
    audio().mix(out.data(), 4410, kRate);
    double sum = 0;
    for (size_t i = 1000; i < 4410; ++i) sum += double(out[2 * i]) * out[2 * i];
    return std::sqrt(sum / 3410);
  };
  double open = rms();
  // No snapshot is involved: the new parameter's default of 200 Hz takes effect at once, far below
  // the 5000 Hz tone.
  audio().mixer().addParameter("corte", 200, AudioMixer::Role::LowpassHz);
  double muffled = rms();
  EXPECT_GT(open, 0.3);
  EXPECT_LT(muffled, open / 5);
}

TEST_F(AudioMixingTest, MasterVolumeAndPause) {
  AudioSource* s = sourceAt({0, 0, 0}, 0);
  audio().setMasterVolume(0.5f);
  EXPECT_NEAR(mixFirst().first, 0.25f, 1e-5f);
  // Master volume is clamped to 1, so the clip is back at its own 0.5.
  audio().setMasterVolume(7);
  EXPECT_NEAR(mixFirst().first, 0.5f, 1e-5f);
  audio().setPaused(true);
  double at = s->time();
  // mixFirst() fills the buffer with 99 beforehand, so a zero proves that a paused mix still
  // writes silence.
  EXPECT_EQ(mixFirst().first, 0.0f);
  EXPECT_EQ(s->time(), at);
}

}  // namespace
}  // namespace rf
