// The world's audio: its clip library, its mixer, the sources and listener in play, the
// back end, and the function that mixes it all into a stereo buffer.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/core/service.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rf {

class AudioSource;
class AudioListener;

// Contract:
// - On creation it reads the world's audio definitions, <assets>/audio/audio.json, when that
//   file exists (see loadDefinitions); every bad entry is logged, the good ones are kept.
// - Each frame, at the render step, the device is given the frame's unscaled time; the null
//   device (the default) advances every playing source and the mixer by exactly that time.
// - mix() renders `frames` frames at `outputRate` into an interleaved stereo float buffer and
//   advances by the same time. A source's level is volume (0..1, or 0 when muted) x the
//   mixer's output gain x the master volume, shaped for the listener by spatialGains() (its
//   spatialBlend, min and max distance); the mixer's lowpass then filters the sum. With no
//   enabled listener the output is silent, though time still passes.
// - While paused, every source keeps its place and still counts as playing; the mixer's
//   transitions go on.
class AudioSystem : public Service {
public:
  static constexpr const char* kDefinitionsFile = "audio/audio.json";

  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  AudioClipLibrary& clips() { return clips_; }
  AudioMixer& mixer() { return mixer_; }
  const std::string& mixerName() const { return mixerName_; }

  // {"clips": {NAME: RECIPE, ...},
  //  "mixer": {"name": NAME,
  //            "parameters": {NAME: {"default": dB/Hz/value, "role": "volumeDb"|"lowpassHz"|"plain",
  //                                  "exposed": bool}, ...},
  //            "snapshots": {NAME: {PARAMETER: VALUE, ...}, ...},
  //            "snapshot": NAME}}   (the snapshot in force at start)
  // Returns one message per problem; what is sound is loaded anyway.
  std::vector<std::string> loadDefinitions(const nlohmann::json& data);

  void setDevice(std::unique_ptr<AudioDevice> device);  // null: back to the null device
  AudioDevice& device() { return *device_; }

  float masterVolume() const { return masterVolume_; }
  void setMasterVolume(float v);
  bool paused() const { return paused_; }
  void setPaused(bool p) { paused_ = p; }

  void advance(double seconds);
  void mix(float* interleavedStereo, std::size_t frames, int outputRate);

  // The first enabled listener, or null.
  AudioListener* listener() const;
  // The enabled sources, in the order they were enabled.
  const std::vector<AudioSource*>& sources() const { return sources_; }

  void render() override;
  void shutdown() override;

  // Kept up to date by the components.
  void attach(AudioSource& s);
  void detach(AudioSource& s);
  void attach(AudioListener& l);
  void detach(AudioListener& l);
  // An attached source that started a sound or was unpaused: stepped until it falls silent.
  void wake(AudioSource& s);

private:
  void addConsole();
  void dropSilent();
  void lowpass(float* out, std::size_t frames, int outputRate);

  AudioClipLibrary clips_;
  AudioMixer mixer_;
  std::string mixerName_ = "Mixer";
  std::unique_ptr<AudioDevice> device_;
  std::vector<AudioSource*> sources_;
  // The attached ones with a sound going and not paused, so a frame never touches the many
  // that are quiet (every weapon has sources; few play at once).
  std::vector<AudioSource*> sounding_;
  std::vector<AudioListener*> listeners_;
  float masterVolume_ = 1;
  bool paused_ = false;
  float filterState_[2] = {0, 0};  // the lowpass's last output, left and right
};

}  // namespace rf
