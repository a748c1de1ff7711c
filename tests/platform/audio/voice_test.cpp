// Voice timing, resampling into stereo, and the 3D gains of a source for a listener.
#include <gtest/gtest.h>

#include "platform/audio/voice.hpp"

#include <vector>

namespace rf {
namespace {

// The length is given in samples, not seconds, so a test can name the exact frame on which the
// clip ends.
ClipRef constantClip(float value, size_t samples) {
  auto c = std::make_shared<AudioClip>();
  c->name = "dc";
  c->samples.assign(samples, value);
  return c;
}

// Sets the voice's fields directly, with no AudioSource or world behind it, and leaves the
// position at its starting default.
Voice playing(ClipRef clip, bool loop = false) {
  Voice v;
  v.clip = std::move(clip);
  v.loop = loop;
  v.playing = true;
  return v;
}

TEST(AudioVoice, PlaysForItsLengthDividedByPitch) {
  struct Case { float pitch; double stillPlaying, stopped; };
  // Unlike the source tests, these stop exactly on the end: a position equal to the clip's length
  // already counts as finished.
  const Case cases[] = {{1, 0.99, 1.0}, {2, 0.49, 0.5}, {0.5f, 1.99, 2.0}};
  for (const Case& c : cases) {
    Voice v = playing(clips::silence("s", 1));
    advanceVoice(v, c.stillPlaying, c.pitch);
    EXPECT_TRUE(v.playing) << c.pitch;
    advanceVoice(v, c.stopped - c.stillPlaying, c.pitch);
    EXPECT_FALSE(v.playing) << c.pitch;
  }
  Voice looping = playing(clips::silence("s", 1), true);
  // Two full rounds are dropped from 2.25, leaving a position of 0.25.
  advanceVoice(looping, 2.25, 1);
  EXPECT_TRUE(looping.playing);
  EXPECT_NEAR(looping.position, 0.25, 1e-9);
  Voice frozen = playing(clips::silence("s", 1));
  // Pitch 0 never moves the position, so the voice neither advances nor ends.
  advanceVoice(frozen, 100, 0);
  EXPECT_TRUE(frozen.playing);
  // With length zero there is no round to wrap into, so the voice has to stop even though it
  // loops.
  Voice empty = playing(clips::silence("s", 0), true);  // nothing to loop over
  advanceVoice(empty, 0.1, 1);
  EXPECT_FALSE(empty.playing);
}

TEST(AudioVoice, RenderingKeepsTheSameTimeAsAdvancing) {
  Voice a = playing(clips::tone("t", 300, 1)), b = a;
  std::vector<float> out(2 * 4800);
  for (int i = 0; i < 7; ++i) {
    // 4800 frames at 48000 Hz are 0.1 s, the same step that advanceVoice() gets below. At pitch
    // 1.5 both move 0.15 s a turn, reach 0.9 after six and pass the end on the seventh.
    renderVoice(a, out.data(), 4800, 48000, 1.5f, 1, 1);
    advanceVoice(b, 0.1, 1.5f);
    EXPECT_NEAR(a.position, b.position, 1e-9);
    EXPECT_EQ(a.playing, b.playing);
  }
  EXPECT_FALSE(a.playing);  // 0.7 s at pitch 1.5 passes the 1 s clip
}

TEST(AudioVoice, RenderAddsGainsPerChannelAndStopsAtTheEnd) {
  Voice v = playing(constantClip(0.5f, 100));  // 100 samples at 22050 Hz
  std::vector<float> out(2 * 200, 0.25f);      // existing content is added to, not replaced
  renderVoice(v, out.data(), 200, 22050, 1, 0.2f, 0.8f);
  // The sample 0.5 times the left gain 0.2 adds 0.1 to the 0.25 already there; the right gain 0.8
  // adds 0.4.
  EXPECT_FLOAT_EQ(out[0], 0.25f + 0.1f);
  EXPECT_FLOAT_EQ(out[1], 0.25f + 0.4f);
  // Frame 99 carries the last of the 100 samples, and frame 100 must be left untouched.
  EXPECT_FLOAT_EQ(out[2 * 99 + 1], 0.25f + 0.4f);
  EXPECT_FLOAT_EQ(out[2 * 100], 0.25f);  // the clip is over
  EXPECT_FALSE(v.playing);
}

TEST(AudioVoice, ResamplesLinearly) {
  auto ramp = std::make_shared<AudioClip>();
  for (int i = 0; i < 10; ++i) ramp->samples.push_back(float(i) / 10);
  Voice v = playing(ramp);
  std::vector<float> out(2 * 6);
  // At twice the clip's rate each frame moves half a sample, so odd frames fall midway between two
  // neighbours: frame 1 is between 0 and 0.1, giving 0.05.
  renderVoice(v, out.data(), 6, 2 * kClipSampleRate, 1, 1, 0);  // twice the clip's rate
  const float expected[] = {0, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[2 * i], expected[i], 1e-6f) << i;
  Voice fast = playing(ramp);
  std::vector<float> out2(2 * 3);
  renderVoice(fast, out2.data(), 3, kClipSampleRate, 2, 1, 0);  // pitch 2 skips every other sample
  // Index 2 is the left channel of frame 1, which reads sample 2 of the ramp.
  EXPECT_NEAR(out2[2], 0.2f, 1e-6f);
  EXPECT_NEAR(out2[4], 0.4f, 1e-6f);
}

// One placement of listener and source with the gains expected on each side; "what" labels a
// failure.
struct SpatialCase {
  const char* what;
  Vec3 listener;
  Quat listenerRotation;
  Vec3 source;
  float blend;
  float left, right;
};

TEST(AudioVoice, SpatialGainsAttenuateAndPan) {
  const Quat none = math::identity();
  // With a minimum distance of 1 the level is 1 / distance, held from the maximum of 50 onwards:
  // at 1000 m it is still 1/50 = 0.02. In the last case the listener has made a half turn, so a
  // source 10 m along +x moves from its right to its left.
  const SpatialCase cases[] = {
      {"2D ignores distance and side", {0, 0, 0}, none, {100, 0, 0}, 0, 1, 1},
      {"within min distance", {0, 0, 0}, none, {0, 0, 0.5f}, 1, 1, 1},
      {"ahead at 2 m", {0, 0, 0}, none, {0, 0, 2}, 1, 0.5f, 0.5f},
      {"right at 10 m", {0, 0, 0}, none, {10, 0, 0}, 1, 0, 0.1f},
      {"left at 4 m", {0, 0, 0}, none, {-4, 0, 0}, 1, 0.25f, 0},
      {"half 3D, right at 10 m", {0, 0, 0}, none, {10, 0, 0}, 0.5f, 0.275f, 0.55f},
      {"beyond max distance", {0, 0, 0}, none, {0, 0, 1000}, 1, 0.02f, 0.02f},
      {"listener turned to face it", {0, 0, 0}, math::euler(0, 90, 0), {10, 0, 0}, 1, 0.1f, 0.1f},
      {"listener turned away: now on the left", {5, 0, 5}, math::euler(0, 180, 0), {15, 0, 5}, 1, 0.1f, 0},
  };
  for (const SpatialCase& c : cases) {
    StereoGains g = spatialGains(c.listener, c.listenerRotation, c.source, c.blend, 1, 50);
    EXPECT_NEAR(g.left, c.left, 1e-5f) << c.what;
    EXPECT_NEAR(g.right, c.right, 1e-5f) << c.what;
  }
}

}  // namespace
}  // namespace rf
