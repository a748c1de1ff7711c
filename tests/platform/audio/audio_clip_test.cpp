// Generated clips: lengths, shapes, determinism, recipes from data and the clip library.
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rf {
namespace {

// Counts sign changes between neighbours in [from, to), with zero taken as positive, so a step
// from 0 up to a positive sample is not a crossing. `to` must not exceed the sample count.
int zeroCrossings(const AudioClip& c, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((c.samples[i - 1] < 0) != (c.samples[i] < 0)) ++n;
  return n;
}

// Root mean square over [from, to), summed in double so that thousands of small squares keep their
// precision. The range must not be empty, as its length is the divisor.
float rms(const AudioClip& c, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(c.samples[i]) * c.samples[i];
  return float(std::sqrt(sum / double(to - from)));
}

TEST(AudioClip, ToneHasItsLengthPitchAndLevel) {
  ClipRef c = clips::tone("la", 440, 0.5f, 0.4f);
  EXPECT_EQ(c->name, "la");
  EXPECT_EQ(c->sampleRate, 22050);
  EXPECT_EQ(c->samples.size(), 11025u);
  EXPECT_DOUBLE_EQ(c->length(), 0.5);
  // 440 Hz for 0.5 s is 220 cycles, hence 440 crossings. The tolerance of 2 covers the ends.
  EXPECT_NEAR(zeroCrossings(*c, 0, c->samples.size()), 440, 2);  // two per cycle
  float peak = 0;
  for (float s : c->samples) peak = std::max(peak, std::abs(s));
  EXPECT_NEAR(peak, 0.4f, 0.01f);
  EXPECT_NEAR(c->samples.front(), 0.0f, 1e-6f);  // faded in and out: no click at the ends
  EXPECT_NEAR(c->samples.back(), 0.0f, 1e-6f);
}

TEST(AudioClip, EveryWaveformStaysInRange) {
  for (Waveform w : {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw}) {
    ClipRef c = clips::tone("w", 1000, 0.1f, 1.0f, w);
    for (float s : c->samples) ASSERT_LE(std::abs(s), 1.0f);
    // At full level a sine has an RMS of about 0.71, a square 1, a triangle and a saw about 0.58.
    // The bound of 0.4 leaves room for the fades and still catches a nearly silent clip.
    EXPECT_GT(rms(*c, 0, c->samples.size()), 0.4f);
  }
}

TEST(AudioClip, SweepRisesInPitch) {
  ClipRef c = clips::sweep("up", 200, 2000, 1.0f);
  size_t n = c->samples.size(), tenth = n / 10;
  int early = zeroCrossings(*c, 0, tenth), late = zeroCrossings(*c, n - tenth, n);
  // The pitch climbs 1800 Hz in one second, so the first tenth runs from 200 to 380 Hz. Two
  // crossings per cycle over 0.1 s give 58 there and 382 in the last tenth.
  EXPECT_NEAR(early, 2 * 0.1 * 290, 8);  // mean frequency over the first tenth: 290 Hz
  EXPECT_NEAR(late, 2 * 0.1 * 1910, 8);
}

TEST(AudioClip, NoiseIsRepeatableAndDecays) {
  ClipRef a = clips::noiseBurst("n", 0.4f, 0.8f, 8, 7);
  ClipRef b = clips::noiseBurst("n", 0.4f, 0.8f, 8, 7);
  // Differs from the other two only in the last argument, the seed.
  ClipRef other = clips::noiseBurst("n", 0.4f, 0.8f, 8, 8);
  EXPECT_EQ(a->samples, b->samples);
  EXPECT_NE(a->samples, other->samples);
  size_t q = a->samples.size() / 4;
  // Compares the first quarter with the last, 2205 samples each, so the random peaks average out
  // and the decay remains.
  EXPECT_GT(rms(*a, 0, q), 4 * rms(*a, 3 * q, 4 * q));
}

TEST(AudioClip, ClickAndSilence) {
  ClipRef c = clips::click("tic");
  // 0.01 s is 220.5 samples at 22050 Hz, so the length cannot be exact and gets a small tolerance.
  EXPECT_NEAR(c->length(), 0.01, 1e-4);
  EXPECT_GT(rms(*c, 0, c->samples.size()), 0.01f);
  ClipRef s = clips::silence("nada", 2);
  EXPECT_DOUBLE_EQ(s->length(), 2.0);
  for (float v : s->samples) ASSERT_EQ(v, 0.0f);
}

TEST(AudioClip, RecipesFromData) {
  std::string error;
  auto r = parseClipRecipe(nlohmann::json::parse(
                               R"({"kind": "sweep", "wave": "square", "frequency": 100,
                                   "endFrequency": 50, "length": 1.5, "volume": 0.2, "seed": 9})"),
                           error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->kind, ClipRecipe::Kind::Sweep);
  EXPECT_EQ(r->wave, Waveform::Square);
  EXPECT_EQ(r->frequency, 100);
  EXPECT_EQ(r->endFrequency, 50);
  EXPECT_EQ(r->length, 1.5f);
  EXPECT_EQ(r->seed, 9u);
  // Every field is optional: an empty object is a valid recipe and gives a tone.
  auto def = parseClipRecipe(nlohmann::json::object(), error);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->kind, ClipRecipe::Kind::Tone);

  // Each entry has one fault: not an object, an unknown word, a wrong type, a number out of range
  // or a field that does not exist.
  const char* bad[] = {
      R"([1])",
      R"({"kind": "opera"})",
      R"({"kind": 3})",
      R"({"wave": "zigzag"})",
      R"({"length": -1})",
      R"({"length": 1000})",
      R"({"length": "long"})",
      R"({"frequency": 20000})",
      R"({"volume": 2})",
      R"({"seed": -1})",
      R"({"seed": 1.5})",
      R"({"colour": "red"})",
  };
  for (const char* text : bad) {
    // Cleared each time, so a message left by the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(parseClipRecipe(nlohmann::json::parse(text), error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(AudioClip, LibraryFindsByNameAndReportsBadRecipes) {
  AudioClipLibrary lib;
  EXPECT_EQ(lib.find("disparo"), nullptr);
  lib.add(clips::tone("disparo", 300, 0.1f));
  lib.add(clips::tone("disparo", 300, 0.2f));  // replaces
  ASSERT_NE(lib.find("disparo"), nullptr);
  EXPECT_DOUBLE_EQ(lib.find("disparo")->length(), 0.2);
  // Recipes are judged one by one: the bad one is reported by name and left out, while its valid
  // neighbour is still added.
  auto errors = lib.addRecipes(nlohmann::json::parse(
      R"({"paso": {"kind": "noise", "length": 0.05}, "roto": {"volume": 7}})"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("roto"), std::string::npos);
  EXPECT_TRUE(lib.contains("paso"));
  EXPECT_FALSE(lib.contains("roto"));
  // "disparo" was added twice but is listed once.
  EXPECT_EQ(lib.names(), (std::vector<std::string>{"disparo", "paso"}));
  // Data that is not an object gives one error for the whole call instead of an exception.
  EXPECT_EQ(lib.addRecipes(nlohmann::json::array()).size(), 1u);
}

}  // namespace
}  // namespace rf
