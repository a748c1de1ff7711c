// Sound output: the source is pulled on the caller's thread as the device drains, and without
// a device the game stays silent after one log line.
#include "platform/window/audio_output.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace rf {
namespace {

// Pumps until `done` holds or ten seconds pass; the devices drain at real time.
template <typename Pred>
bool pumpUntil(AudioOutput& out, Pred done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    out.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(AudioOutput, PullsAsTheDeviceDrains) {
  std::vector<std::string> log;
  std::int64_t asked = 0;
  AudioOutput out({.driver = "dummy"}, [&](float* s, int frames) {
    asked += frames;
    for (int i = 0; i < frames * 2; ++i) s[i] = 0;
  }, [&](const std::string& l) { log.push_back(l); });
  ASSERT_TRUE(out.active());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(out.sampleRate(), 48000);
  int first = out.pump();
  EXPECT_EQ(first, int(48000 * 0.06f)) << "the first pump fills the whole lead";
  ASSERT_TRUE(pumpUntil(out, [&] { return asked >= 48000 / 4; }));
  EXPECT_EQ(out.framesPulled(), asked);
}

TEST(AudioOutput, WithoutADeviceItIsSilentAndSaysSoOnce) {
  std::vector<std::string> log;
  bool called = false;
  AudioOutput out({.driver = "no-such-driver"}, [&](float*, int) { called = true; },
                  [&](const std::string& l) { log.push_back(l); });
  EXPECT_FALSE(out.active());
  EXPECT_EQ(out.pump(), 0);
  EXPECT_EQ(out.pump(), 0);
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
    ASSERT_TRUE(pumpUntil(out, [&] {
      return std::filesystem::exists(path) && std::filesystem::file_size(path) >= 8192 * 8;
    }));
  }
  // The device may play silence before the first pump or when a pump comes late; every other
  // frame must be ours, clamped.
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
  EXPECT_GE(ours, 2048u);
}

}  // namespace
}  // namespace rf
