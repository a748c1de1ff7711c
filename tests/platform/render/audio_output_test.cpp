// Sound output: exactly the time asked for is mixed, on the caller's thread; the queue stays a
// short way ahead of the device; without a device the game stays silent after one log line.
#include "platform/window/audio_output.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace rf {
namespace {

TEST(AudioOutput, MixesExactlyTheTimeAskedCarryingPartFrames) {
  std::int64_t asked = 0;
  std::vector<std::string> log;
  AudioOutput out({.driver = "dummy"}, [&](float* s, int frames) {
    asked += frames;
    for (int i = 0; i < frames * 2; ++i) s[i] = 0;
  }, [&](const std::string& l) { log.push_back(l); });
  ASSERT_TRUE(out.active());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(out.sampleRate(), 48000);
  for (int i = 0; i < 60; ++i) out.play(1.0 / 60);
  EXPECT_EQ(asked, 48000);
  // A quarter frame at a time: nothing until a whole frame is owed, and nothing lost.
  int total = 0;
  for (int i = 0; i < 3; ++i) total += out.play(0.25 / 48000);
  EXPECT_EQ(total, 0);
  for (int i = 0; i < 9; ++i) total += out.play(0.25 / 48000);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(out.play(0), 0);
  EXPECT_EQ(out.play(-1), 0);
  EXPECT_EQ(out.framesMixed(), asked);
}

TEST(AudioOutput, GameTimeRunningAheadOfTheClockDoesNotPileUp) {
  AudioOutput out({.driver = "dummy"}, [](float* s, int frames) { std::fill(s, s + frames * 2, 0.0f); },
                  nullptr);
  ASSERT_TRUE(out.active());
  for (int i = 0; i < 20; ++i) out.play(0.1);  // two seconds of sound in no time at all
  EXPECT_LE(out.queuedSeconds(), 0.25 + 0.1);
}

TEST(AudioOutput, WithoutADeviceItIsSilentAndSaysSoOnce) {
  std::vector<std::string> log;
  bool called = false;
  AudioOutput out({.driver = "no-such-driver"}, [&](float*, int) { called = true; },
                  [&](const std::string& l) { log.push_back(l); });
  EXPECT_FALSE(out.active());
  EXPECT_EQ(out.play(0.5), 0);
  EXPECT_EQ(out.play(0.5), 0);
  EXPECT_FALSE(called);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("silence"), std::string::npos);
}

TEST(AudioOutput, SamplesReachTheDeviceClampedAndInterleaved) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "audio_output_test.raw";
  std::filesystem::remove(path);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  {
    AudioOutput out({.driver = "disk"}, [](float* s, int frames) {
      for (int i = 0; i < frames; ++i) {
        s[2 * i] = 0.25f;      // left
        s[2 * i + 1] = -3.0f;  // right, far out of range
      }
    }, nullptr);
    ASSERT_TRUE(out.active());
    out.play(0.2);
    // The disk device writes at the pace of the clock.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.queuedSeconds() > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Silence comes first (the lead); every other frame must be ours, clamped.
  std::ifstream in(path, std::ios::binary);
  std::vector<float> samples(std::filesystem::file_size(path) / sizeof(float));
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
  std::size_t ours = 0;
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (samples[i] == 0 && samples[i + 1] == 0) continue;
    ASSERT_FLOAT_EQ(samples[i], 0.25f) << i;
    ASSERT_FLOAT_EQ(samples[i + 1], -1.0f) << i;
    ++ours;
  }
  EXPECT_EQ(ours, std::size_t(0.2 * 48000));
}

}  // namespace
}  // namespace rf
