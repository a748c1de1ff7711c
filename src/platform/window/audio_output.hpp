// Sound out through SDL2: float stereo pulled from a source on the game thread, once per frame,
// and queued to the device just far enough ahead to ride out a slow frame. Without a device it
// stays silent after one log line, and the game goes on.
#pragma once

#include "platform/window/log_sink.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace rf {

struct AudioOptions {
  int sampleRate = 48000;
  int deviceFrames = 1024;  // the device's own buffer, frames
  float lead = 0.06f;       // seconds of sound kept queued ahead of the device
  std::string driver;       // empty: SDL's choice (SDL_AUDIODRIVER, or its default)
};

class AudioOutput {
public:
  // Fills `frames` frames of interleaved left/right samples in -1..1.
  using Source = std::function<void(float* stereo, int frames)>;

  AudioOutput(const AudioOptions& options, Source source, LogSink log);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool active() const { return device_ != 0; }
  int sampleRate() const { return sampleRate_; }  // what the source must mix at
  // Tops the queue up to the lead, pulling from the source; returns the frames pulled.
  int pump();
  std::int64_t framesPulled() const { return pulled_; }

private:
  Source source_;
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when silent
  int sampleRate_;
  int leadFrames_;
  std::int64_t pulled_ = 0;
  bool ownsSubsystem_ = false;
};

}  // namespace rf
