// The audio system's back end in the windowed client: each frame's time is mixed from the
// world's sources and played through SDL; without a sound device the time still passes
// exactly, in silence.
#pragma once

#include "platform/audio/audio_device.hpp"
#include "platform/window/audio_output.hpp"

namespace rf {

class SdlAudioDevice final : public AudioDevice {
public:
  SdlAudioDevice(const AudioOptions& options, LineSink log);
  void frame(AudioSystem& audio, double seconds) override;
  const char* name() const override { return output_.active() ? "sdl" : "sdl (silent)"; }
  const AudioOutput& output() const { return output_; }

private:
  AudioSystem* mixing_ = nullptr;  // the system being mixed, during frame()
  AudioOutput output_;
};

}  // namespace rf
