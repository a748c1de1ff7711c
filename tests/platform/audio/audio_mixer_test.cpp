// Mixer parameters, exposed overrides and timed snapshot transitions.
#include <gtest/gtest.h>

#include "platform/audio/audio_mixer.hpp"

namespace rf {
namespace {

// The game's mix: a master level the settings panel sets, and a deafened snapshot that
// muffles and lowers everything.
class AudioMixerTest : public testing::Test {
protected:
  void SetUp() override {
    mixer.addParameter("value", 0, AudioMixer::Role::VolumeDb, /*exposed=*/true);
    mixer.addParameter("nivel", 0, AudioMixer::Role::VolumeDb);
    mixer.addParameter("corte", 22000, AudioMixer::Role::LowpassHz);
    mixer.addSnapshot("normal", {{"nivel", 0}, {"corte", 22000}});
    mixer.addSnapshot("sordo", {{"nivel", -20}, {"corte", 400}});
  }
  float param(const char* name) {
    float v = -1234;
    EXPECT_TRUE(mixer.getFloat(name, v)) << name;
    return v;
  }
  AudioMixer mixer;
};

TEST_F(AudioMixerTest, ExposedParametersOnly) {
  EXPECT_TRUE(mixer.setFloat("value", -30));
  EXPECT_EQ(param("value"), -30);
  EXPECT_FALSE(mixer.setFloat("nivel", -5));  // snapshot-driven, not exposed
  EXPECT_FALSE(mixer.setFloat("nothing", 1));
  float v = 0;
  EXPECT_FALSE(mixer.getFloat("nothing", v));
  EXPECT_FLOAT_EQ(mixer.outputDb(), -30);
}

TEST_F(AudioMixerTest, SnapshotTransitionsTakeTheirTime) {
  ASSERT_TRUE(mixer.transitionTo("sordo", 0.1f));
  EXPECT_EQ(mixer.currentSnapshot(), "sordo");
  mixer.advance(0.05);
  EXPECT_NEAR(param("nivel"), -10, 1e-4f);
  EXPECT_NEAR(param("corte"), 11200, 0.1f);
  EXPECT_TRUE(mixer.transitioning());
  mixer.advance(0.05);
  EXPECT_NEAR(param("nivel"), -20, 1e-4f);
  EXPECT_NEAR(mixer.lowpassHz(), 400, 1e-3f);
  EXPECT_FALSE(mixer.transitioning());
  mixer.advance(10);
  EXPECT_NEAR(param("nivel"), -20, 1e-4f);  // stays

  ASSERT_TRUE(mixer.transitionTo("normal", 6));
  mixer.advance(3);
  EXPECT_NEAR(param("nivel"), -10, 1e-4f);
  // Turned back half-way: the new transition starts from where this one got to.
  ASSERT_TRUE(mixer.transitionTo("sordo", 1));
  mixer.advance(0.5);
  EXPECT_NEAR(param("nivel"), -15, 1e-4f);
  EXPECT_NEAR(param("corte"), 5800, 0.1f);
}

TEST_F(AudioMixerTest, ZeroTimeJumpsAndUnknownSnapshotsAreRefused) {
  ASSERT_TRUE(mixer.transitionTo("sordo", 0));
  EXPECT_NEAR(param("nivel"), -20, 1e-4f);
  EXPECT_FALSE(mixer.transitionTo("ensordecido", 1));
  EXPECT_EQ(mixer.currentSnapshot(), "sordo");
  mixer.addSnapshot("vacio", {});  // names nothing: every parameter back to its default
  ASSERT_TRUE(mixer.transitionTo("vacio", 0));
  EXPECT_NEAR(param("corte"), 22000, 1e-3f);
}

TEST_F(AudioMixerTest, AnExposedValueOverridesSnapshotsUntilCleared) {
  mixer.addSnapshot("bajo", {{"value", -40}});
  mixer.setFloat("value", -6);
  mixer.transitionTo("bajo", 0);
  EXPECT_EQ(param("value"), -6);
  ASSERT_TRUE(mixer.clearFloat("value"));
  EXPECT_EQ(param("value"), -40);
}

TEST_F(AudioMixerTest, DecibelsToGain) {
  struct Case { float db, gain; };
  const Case cases[] = {{0, 1}, {-6.0206f, 0.5f}, {10, 3.1622777f}, {-20, 0.1f}, {-29.6f, 0.0331131f},
                        {-80, 0}, {-200, 0}};
  for (const Case& c : cases) EXPECT_NEAR(AudioMixer::dbToGain(c.db), c.gain, 1e-5f) << c.db;
  mixer.setFloat("value", -80);  // the settings panel's "muted"
  EXPECT_EQ(mixer.outputGain(), 0.0f);
  AudioMixer plain;
  EXPECT_EQ(plain.outputGain(), 1.0f);
  EXPECT_EQ(plain.lowpassHz(), 0.0f);
}

}  // namespace
}  // namespace rf
