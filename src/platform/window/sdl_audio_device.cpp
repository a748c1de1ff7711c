// Mixing the world's sound into SDL's queue.
#include "platform/window/sdl_audio_device.hpp"

#include "platform/audio/audio_system.hpp"

namespace rf {

// On an active output, frame() points mixing_ at the given audio system so the callback passed to
// output_ can fill its stereo buffer during play(); otherwise it just advances the audio clock.
SdlAudioDevice::SdlAudioDevice(const AudioOptions& options, LineSink log)
    : output_(options,
              [this](float* stereo, int frames) {
                if (mixing_) mixing_->mix(stereo, std::size_t(frames), output_.sampleRate());
              },
              std::move(log)) {}

void SdlAudioDevice::frame(AudioSystem& audio, double seconds) {
  if (!output_.active()) {
    audio.advance(seconds);
    return;
  }
  mixing_ = &audio;
  output_.play(seconds);
  mixing_ = nullptr;
}

}  // namespace rf
