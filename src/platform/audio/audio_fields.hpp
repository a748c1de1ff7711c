// Scene-data field types of the audio area: a clip by name, the world's mixer, and one of its
// snapshots by name. Each is checked against the world's audio definitions as the data is read.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/core/field_codec.hpp"

#include <string>

namespace rf {

// The mixer a component talks to ("audioMixer": "Mezclador" in data).
class AudioMixerRef {
public:
  AudioMixerRef() = default;
  explicit AudioMixerRef(AudioMixer* mixer) : mixer_(mixer) {}
  AudioMixer* get() const { return mixer_; }
  AudioMixer* operator->() const {
    if (!mixer_) throw MissingReference("no audio mixer set");
    return mixer_;
  }
  explicit operator bool() const { return mixer_ != nullptr; }

private:
  AudioMixer* mixer_ = nullptr;  // the world's, owned by its AudioSystem
};

// A snapshot of the world's mixer ("sordo": "sordo" in data).
struct AudioMixerSnapshot {
  AudioMixer* mixer = nullptr;
  std::string name;
  // Moves the mixer to this snapshot over `seconds`; false when unset or unknown.
  bool transitionTo(float seconds) const { return mixer && mixer->transitionTo(name, seconds); }
  explicit operator bool() const { return mixer != nullptr; }
};

// "clip": "NAME" (or null): a clip of the world's library; an unknown name is a data error.
template <>
struct FieldCodec<ClipRef> {
  static std::string typeName() { return "clip"; }
  static void read(ClipRef& out, const Json& j, FieldContext& ctx);
  static ClipRef remap(const ClipRef& v, const CloneMap&) { return v; }
};

template <>
struct FieldCodec<AudioMixerRef> {
  static std::string typeName() { return "audio mixer"; }
  static void read(AudioMixerRef& out, const Json& j, FieldContext& ctx);
  static AudioMixerRef remap(const AudioMixerRef& v, const CloneMap&) { return v; }
};

template <>
struct FieldCodec<AudioMixerSnapshot> {
  static std::string typeName() { return "mixer snapshot"; }
  static void read(AudioMixerSnapshot& out, const Json& j, FieldContext& ctx);
  static AudioMixerSnapshot remap(const AudioMixerSnapshot& v, const CloneMap&) { return v; }
};

}  // namespace rf
