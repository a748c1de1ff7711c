// SDL2 audio in queue mode: the mixing stays on the game thread with the world it reads.
#include "platform/window/audio_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace rf {

namespace {
constexpr int kFrameBytes = 2 * int(sizeof(float));  // one left/right pair
}

AudioOutput::AudioOutput(const AudioOptions& o, Source source, LineSink log)
    : source_(std::move(source)),
      sampleRate_(o.sampleRate),
      leadFrames_(std::max(1, int(float(o.sampleRate) * o.lead))),
      maxLeadFrames_(std::max(leadFrames_ * 2, int(float(o.sampleRate) * o.maxLead))) {
  if (!o.driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, o.driver.c_str(), SDL_HINT_OVERRIDE);
  const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!o.driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  std::string why;
  if (ok) {
    ownsSubsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = o.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(std::clamp(o.deviceFrames, 64, 8192));
    // No changes allowed: SDL converts from our format to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) why = SDL_GetError();
  } else {
    why = SDL_GetError();
  }
  if (device_ == 0) {
    if (log) log("audio: no sound device (" + why + "), playing silence");
    return;
  }
  queueSilence(leadFrames_);
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::queueSilence(int frames) {
  std::vector<float> zeros(std::size_t(frames) * 2, 0.0f);
  SDL_QueueAudio(device_, zeros.data(), Uint32(zeros.size() * sizeof(float)));
}

double AudioOutput::queuedSeconds() const {
  if (!device_) return 0;
  return double(SDL_GetQueuedAudioSize(device_) / kFrameBytes) / sampleRate_;
}

int AudioOutput::play(double seconds) {
  if (!device_ || !source_ || !(seconds > 0)) return 0;
  const double wanted = seconds * sampleRate_ + carry_;
  const int frames = int(wanted);
  carry_ = wanted - frames;
  if (frames <= 0) return 0;
  std::vector<float> buffer(std::size_t(frames) * 2, 0.0f);
  source_(buffer.data(), frames);
  for (float& s : buffer) s = std::clamp(s, -1.0f, 1.0f);

  const int queued = int(SDL_GetQueuedAudioSize(device_) / kFrameBytes);
  if (queued == 0) {
    queueSilence(leadFrames_);  // the device ran dry (a slow frame): keep a cushion again
  } else if (queued + frames > maxLeadFrames_) {
    SDL_ClearQueuedAudio(device_);  // the game runs ahead of the clock: stay close behind it
    queueSilence(leadFrames_);
  }
  SDL_QueueAudio(device_, buffer.data(), Uint32(buffer.size() * sizeof(float)));
  mixed_ += frames;
  return frames;
}

}  // namespace rf
