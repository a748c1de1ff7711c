// Sound out through SDL2: the game thread mixes exactly each frame's time from a source and
// queues it to the device, which plays it a short lead behind. Without a device it stays silent
// after one log line, and the game goes on.
#pragma once

#include "platform/window/line_sink.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace rf {

struct AudioOptions {
  int sampleRate = 48000;
  int deviceFrames = 1024;  // the device's own buffer, frames
  float lead = 0.05f;       // seconds of silence queued ahead at start and after a gap
  float maxLead = 0.25f;    // more than this queued (game time outrunning the clock) is dropped
  std::string driver;       // empty: SDL's choice (SDL_AUDIODRIVER, or its default)
};

class AudioOutput {
public:
  // Fills `frames` frames of interleaved left/right samples in -1..1.
  using Source = std::function<void(float* stereo, int frames)>;

  AudioOutput(const AudioOptions& options, Source source, LineSink log);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool active() const { return device_ != 0; }
  int sampleRate() const { return sampleRate_; }  // what the source mixes at
  // Mixes `seconds` of sound (whole frames; the remainder is carried to the next call) and
  // queues it. Returns the frames mixed; 0 without a device (the source is not called).
  int play(double seconds);
  double queuedSeconds() const;
  std::int64_t framesMixed() const { return mixed_; }

private:
  void queueSilence(int frames);

  Source source_;
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when silent
  int sampleRate_;
  int leadFrames_, maxLeadFrames_;
  double carry_ = 0;  // frames owed from earlier calls, below one
  std::int64_t mixed_ = 0;
  bool ownsSubsystem_ = false;
};

}  // namespace rf
