// AudioSource: playback state of one object's sounds.
#include "platform/audio/audio_source.hpp"

#include "platform/audio/audio_system.hpp"
#include "platform/core/world.hpp"

#include <algorithm>

namespace rf {

// Keeps one object's main voice and its overlaid one-shots, and leaves moving them through time to
// the audio system. Methods that start or resume a sound first set the voice state and then call
// wake(), which lists the source for stepping only if it is attached and sounding. Stopping or
// pausing changes state here; the system drops the source from its list on a later step.
void AudioSource::describe(TypeBuilder<AudioSource>& b) {
  b.field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance);
}

void AudioSource::setClip(ClipRef clip) {
  if (clip == clip_) return;
  // Resets the main voice alone; one-shots hold their own clips and play on.
  main_ = Voice{};
  clip_ = std::move(clip);
}

bool AudioSource::canPlay(const char* what) {
  if (isActiveAndEnabled()) return true;
  world().log().warning(std::string("AudioSource.") + what + " on '" + gameObject().path() +
                        "': the source is disabled or its object inactive");
  return false;
}

void AudioSource::play() {
  if (canPlay("play")) restart();
}

void AudioSource::restart() {
  paused_ = false;
  // A null clip leaves the main voice not playing instead of failing.
  main_ = Voice{clip_, 0, 1, loop, clip_ != nullptr};
  wake();
}

void AudioSource::wake() {
  if (attached_ && !listed_ && sounding()) world().service<AudioSystem>().wake(*this);
}

void AudioSource::stop() {
  main_.playing = false;
  main_.position = 0;
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::pause() { paused_ = true; }
void AudioSource::unPause() {
  paused_ = false;
  wake();
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  return main_.playing || std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return v.playing; });
}

void AudioSource::playOneShot(ClipRef clip, float volumeScale) {
  if (!clip || !canPlay("playOneShot")) return;
  oneShots_.push_back(Voice{std::move(clip), 0, std::max(0.0f, volumeScale), false, true});
  wake();
}

void AudioSource::setTime(double seconds) {
  const double len = clip_ ? clip_->length() : 0.0;
  main_.position = std::clamp(seconds, 0.0, len);
}

float AudioSource::effectivePitch() const { return std::clamp(pitch, 0.0f, 3.0f); }

void AudioSource::OnEnable() {
  world().service<AudioSystem>().attach(*this);
  // Attaching comes first, since wake() inside restart() ignores a source that is not attached.
  if (playOnAwake && clip_) restart();
}

void AudioSource::OnDisable() {
  // Clears the voices so that attach() finds nothing to resume on the next enable.
  stop();
  world().service<AudioSystem>().detach(*this);
}

}  // namespace rf
