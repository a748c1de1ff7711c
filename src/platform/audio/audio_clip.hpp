// Sound clips made in code (tones, noise bursts, clicks, sweeps) and a per-world library of them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

inline constexpr int kClipSampleRate = 22050;

// Mono samples in [-1, 1]. Shared and immutable once made, so sources hold it by pointer.
struct AudioClip {
  std::string name;
  int sampleRate = kClipSampleRate;
  std::vector<float> samples;
  // Seconds at pitch 1.
  double length() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};
using ClipRef = std::shared_ptr<const AudioClip>;

enum class Waveform { Sine, Square, Triangle, Saw };

// How to make a clip; every field has a sensible default, so data names only what it changes.
struct ClipRecipe {
  enum class Kind { Tone, Noise, Click, Sweep, Silence };
  Kind kind = Kind::Tone;
  Waveform wave = Waveform::Sine;
  float frequency = 440;      // Hz; a sweep's start
  float endFrequency = 880;   // Hz; a sweep's end
  float length = 0.25f;       // seconds, at most 60
  float volume = 0.5f;        // peak, 0..1
  float decay = 0;            // exponential fade-out rate, 1/s (0 = none)
  float fade = 0.005f;        // linear fade in and out at the ends, seconds (avoids clicks)
  std::uint32_t seed = 1;     // noise: the same seed gives the same clip
};

ClipRef makeClip(std::string name, const ClipRecipe& recipe);

namespace clips {
ClipRef tone(std::string name, float hz, float seconds, float volume = 0.5f,
             Waveform wave = Waveform::Sine);
ClipRef noiseBurst(std::string name, float seconds, float volume = 0.5f, float decay = 8,
                   std::uint32_t seed = 1);
ClipRef click(std::string name, float volume = 0.8f);  // a 10 ms tick
ClipRef sweep(std::string name, float fromHz, float toHz, float seconds, float volume = 0.5f,
              Waveform wave = Waveform::Sine);
ClipRef silence(std::string name, float seconds);
}  // namespace clips

// Reads a recipe from data such as {"kind": "noise", "length": 0.3, "decay": 6}. Unknown keys,
// wrong types and values out of range (length 0..60 s, frequency 1..11025 Hz, volume 0..1)
// give nullopt and a message in `error`.
std::optional<ClipRecipe> parseClipRecipe(const nlohmann::json& data, std::string& error);

// The world's clips by name; scene data and game code refer to clips by these names.
class AudioClipLibrary {
public:
  void add(ClipRef clip);  // replaces a clip of the same name
  ClipRef find(std::string_view name) const;  // null when unknown
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  std::vector<std::string> names() const;
  // Adds every entry of {"name": recipe, ...}; returns one message per bad entry (the good ones
  // are added anyway).
  std::vector<std::string> addRecipes(const nlohmann::json& recipes);

private:
  std::map<std::string, ClipRef, std::less<>> clips_;
};

}  // namespace rf
