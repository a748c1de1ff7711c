// Where the world's sound goes: the back end the audio system hands each frame's time to.
#pragma once

namespace rf {

class AudioSystem;

// Contract: frame() is called once per frame on the game thread with the frame's unscaled
// time, and must move `audio` on by exactly that much time, either with audio.advance(seconds)
// or by producing sound with audio.mix() for the matching number of output frames (a device
// that rounds to whole frames carries the remainder to the next call).
class AudioDevice {
public:
  virtual ~AudioDevice() = default;
  virtual void frame(AudioSystem& audio, double seconds) = 0;
  virtual const char* name() const = 0;
};

// Headless worlds: no sound, exact time, so tests can ask whether a sound is still playing.
class NullAudioDevice final : public AudioDevice {
public:
  void frame(AudioSystem& audio, double seconds) override;
  const char* name() const override { return "null"; }
};

}  // namespace rf
