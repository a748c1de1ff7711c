// AudioSource: plays a clip (and one-shots over it) from its object's position.
#pragma once

#include "platform/audio/audio_fields.hpp"
#include "platform/audio/voice.hpp"
#include "platform/core/component.hpp"

#include <vector>

namespace rf {

// Contract:
// - play() starts the clip from its beginning; isPlaying() is true until the clip's length
//   divided by the pitch has passed (looping: until stopped), or while a one-shot plays.
//   A paused source is not playing and keeps its place until unPause().
// - playOneShot() overlays a clip at volume x volumeScale; stop() ends it all.
// - Disabling the source or deactivating its object stops it; enabling it with playOnAwake
//   set and a clip plays it.
// - play() and playOneShot() on a disabled source, or one on an inactive object, do nothing
//   and say so in the log.
// - Setting another clip stops the one playing. pitch is clamped to 0..3.
class AudioSource : public Component {
public:
  static constexpr const char* kTypeName = "AudioSource";
  static void describe(TypeBuilder<AudioSource>& b);

  float volume = 1;          // 0..1
  float pitch = 1;           // playback speed; 2 = an octave up, in half the time
  bool loop = false;
  bool mute = false;         // silent, but time passes
  float spatialBlend = 0;    // 0 = 2D, 1 = fully 3D
  bool playOnAwake = true;   // plays each time the source is enabled
  float minDistance = 1;     // metres of full level
  float maxDistance = 500;   // metres beyond which it gets no quieter

  const ClipRef& clip() const { return clip_; }
  void setClip(ClipRef clip);

  void play();
  void stop();
  void pause();
  void unPause();
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  void playOneShot(ClipRef clip, float volumeScale = 1);
  // Seconds into the clip.
  double time() const { return main_.position; }
  void setTime(double seconds);

  float effectivePitch() const;

  void OnEnable() override;
  void OnDisable() override;

  // For the audio system.
  Voice& mainVoice() { return main_; }
  std::vector<Voice>& oneShots() { return oneShots_; }

private:
  friend class AudioSystem;
  bool canPlay(const char* what);
  void restart();
  // Tells the audio system this source has a sound going, so its frames step it.
  void wake();
  bool sounding() const { return !paused_ && (main_.playing || !oneShots_.empty()); }

  ClipRef clip_;
  Voice main_;
  std::vector<Voice> oneShots_;
  bool paused_ = false;
  bool attached_ = false;  // enabled, so the audio system knows it
  bool listed_ = false;    // in the audio system's list of the ones sounding
};

}  // namespace rf
