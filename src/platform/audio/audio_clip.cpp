// Clip synthesis and the clip library.
#include "platform/audio/audio_clip.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kMaxLength = 60;  // seconds; longer sounds belong in files, not in code

// The triangle starts at its peak: phase 0 gives 1, phase 0.5 gives -1, then it climbs back. The
// saw rises from -1 towards 1 and drops at the wrap.
float waveAt(Waveform w, double phase) {  // phase in [0, 1)
  switch (w) {
    case Waveform::Sine: return float(std::sin(kTwoPi * phase));
    case Waveform::Square: return phase < 0.5 ? 1.0f : -1.0f;
    case Waveform::Triangle: return float(4 * std::abs(phase - 0.5) - 1);
    case Waveform::Saw: return float(2 * phase - 1);
  }
  return 0;
}

// Small local generator: clips must come out the same on every peer and every run.
struct XorShift {
  std::uint32_t state;
  // Zero would stay zero under the shifts and xors and give a constant output, so a zero seed is
  // replaced.
  explicit XorShift(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  float next() {  // [-1, 1)
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits fit a float exactly: 0 maps to -1, 2^23 to 0, and the largest value to just
    // under 1.
    return float(state >> 8) / float(1u << 23) - 1.0f;
  }
};

}  // namespace

ClipRef makeClip(std::string name, const ClipRecipe& r) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = kClipSampleRate;
  const float length = std::clamp(r.length, 0.0f, kMaxLength);
  const auto count = static_cast<size_t>(std::lround(double(length) * kClipSampleRate));
  clip->samples.resize(count);
  // resize() has already zeroed the samples, which is all that silence needs.
  if (r.kind == ClipRecipe::Kind::Silence) return clip;

  const double dt = 1.0 / kClipSampleRate;
  // Each fade takes at most half the clip, so the ramps at the two ends do not overlap: a
  // 100-sample clip fades over 50 samples at most.
  const double fadeSamples = std::min(double(r.fade) * kClipSampleRate, count / 2.0);
  XorShift noise(r.seed);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const double t = i * dt;
    float s = 0;
    switch (r.kind) {
      case ClipRecipe::Kind::Tone:
      case ClipRecipe::Kind::Sweep: {
        // The phase is summed step by step rather than computed as frequency times time, so a
        // sweep's changing frequency bends the wave without jumps. Reading before advancing makes
        // the first sample fall on phase 0.
        s = waveAt(r.wave, phase);
        double f = r.frequency;
        // The frequency moves in a straight line and reaches endFrequency at the last index; the
        // count test avoids dividing by zero for a single sample.
        if (r.kind == ClipRecipe::Kind::Sweep && count > 1)
          f += (double(r.endFrequency) - r.frequency) * double(i) / double(count - 1);
        phase += f * dt;
        // Wraps back into [0, 1), the range waveAt() needs.
        phase -= std::floor(phase);
        break;
      }
      case ClipRecipe::Kind::Noise:
      case ClipRecipe::Kind::Click: s = noise.next(); break;
      case ClipRecipe::Kind::Silence: break;
    }
    // With decay 8, the level after 0.25 s is exp(-2), about 0.14 of the volume.
    double env = r.volume * std::exp(-double(r.decay) * t);
    // Also guards the divisions below when fade is 0. With a fade, the first and last samples are
    // exactly 0.
    if (fadeSamples >= 1) {
      env *= std::min(1.0, i / fadeSamples);
      env *= std::min(1.0, (count - 1 - i) / fadeSamples);
    }
    clip->samples[i] = float(s * env);
  }
  return clip;
}

namespace clips {

using Kind = ClipRecipe::Kind;

ClipRef tone(std::string name, float hz, float seconds, float volume, Waveform wave) {
  return makeClip(std::move(name),
                  {.kind = Kind::Tone, .wave = wave, .frequency = hz, .length = seconds, .volume = volume});
}

ClipRef noiseBurst(std::string name, float seconds, float volume, float decay, std::uint32_t seed) {
  return makeClip(std::move(name),
                  {.kind = Kind::Noise, .length = seconds, .volume = volume, .decay = decay, .seed = seed});
}

// At decay 400 the level falls to about exp(-4), or 0.018, by the end of the 10 ms.
// parseClipRecipe() sets the same length, decay and fade for its click kind, so change both
// together.
ClipRef click(std::string name, float volume) {
  return makeClip(std::move(name),
                  {.kind = Kind::Click, .length = 0.01f, .volume = volume, .decay = 400, .fade = 0.0005f});
}

ClipRef sweep(std::string name, float fromHz, float toHz, float seconds, float volume, Waveform wave) {
  return makeClip(std::move(name), {.kind = Kind::Sweep, .wave = wave, .frequency = fromHz,
                                    .endFrequency = toHz, .length = seconds, .volume = volume});
}

ClipRef silence(std::string name, float seconds) {
  return makeClip(std::move(name), {.kind = Kind::Silence, .length = seconds});
}

}  // namespace clips

// Stops at the first bad entry, so `error` describes one problem; on success it is left untouched.
std::optional<ClipRecipe> parseClipRecipe(const nlohmann::json& data, std::string& error) {
  if (!data.is_object()) {
    error = "a clip recipe must be an object";
    return std::nullopt;
  }
  ClipRecipe r;
  static constexpr std::pair<std::string_view, ClipRecipe::Kind> kKinds[] = {
      {"tone", ClipRecipe::Kind::Tone},   {"noise", ClipRecipe::Kind::Noise},
      {"click", ClipRecipe::Kind::Click}, {"sweep", ClipRecipe::Kind::Sweep},
      {"silence", ClipRecipe::Kind::Silence}};
  static constexpr std::pair<std::string_view, Waveform> kWaves[] = {
      {"sine", Waveform::Sine}, {"square", Waveform::Square},
      {"triangle", Waveform::Triangle}, {"saw", Waveform::Saw}};
  auto number = [&](const std::string& key, const nlohmann::json& v, float lo, float hi, float& out) {
    if (!v.is_number()) {
      error = "\"" + key + "\" must be a number";
      return false;
    }
    double d = v.get<double>();
    // Written as a negation so that NaN is refused too.
    if (!(d >= lo && d <= hi)) {
      error = "\"" + key + "\" must be between " + std::to_string(lo) + " and " + std::to_string(hi);
      return false;
    }
    out = float(d);
    return true;
  };
  // A value of the wrong type and an unknown word both end in the same message.
  auto choice = [&](const std::string& key, const nlohmann::json& v, const auto& table, auto& out) {
    if (v.is_string()) {
      for (const auto& [text, value] : table)
        if (text == v.get<std::string>()) {
          out = value;
          return true;
        }
    }
    error = "unknown \"" + key + "\"";
    return false;
  };
  // The kind is read ahead of the other keys because the click presets below overwrite length,
  // decay and fade; applied later, they would wipe out values already read from the data.
  if (data.contains("kind") && !choice("kind", data["kind"], kKinds, r.kind)) return std::nullopt;
  if (r.kind == ClipRecipe::Kind::Click) {  // a click's shape is fixed; data may set its loudness
    r.length = 0.01f;
    r.decay = 400;
    r.fade = 0.0005f;
  }
  for (auto it = data.begin(); it != data.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    bool ok = true;
    if (key == "kind") continue;
    else if (key == "wave") ok = choice(key, v, kWaves, r.wave);
    else if (key == "frequency") ok = number(key, v, 1, kClipSampleRate / 2.0f, r.frequency);
    else if (key == "endFrequency") ok = number(key, v, 1, kClipSampleRate / 2.0f, r.endFrequency);
    else if (key == "length") ok = number(key, v, 0, kMaxLength, r.length);
    else if (key == "volume") ok = number(key, v, 0, 1, r.volume);
    else if (key == "decay") ok = number(key, v, 0, 10000, r.decay);
    else if (key == "fade") ok = number(key, v, 0, kMaxLength, r.fade);
    else if (key == "seed") {
      // Negative numbers and fractions are not held as unsigned by the JSON library, so only the
      // upper bound is left to check before narrowing.
      ok = v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFFFFFFu;
      if (ok) r.seed = static_cast<std::uint32_t>(v.get<std::uint64_t>());
      else error = "\"seed\" must be a whole number from 0 to 4294967295";
    } else {
      error = "unknown key \"" + key + "\"";
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  return r;
}

// A null clip is ignored. Holders of a replaced clip keep the old one alive through their own
// ClipRef.
void AudioClipLibrary::add(ClipRef clip) {
  if (!clip) return;
  // Copied before the clip is moved into the map.
  std::string name = clip->name;
  clips_.insert_or_assign(std::move(name), std::move(clip));
}

// The map's transparent comparison lets a string_view be looked up without building a string.
ClipRef AudioClipLibrary::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

// The names come out sorted, following the map's order.
std::vector<std::string> AudioClipLibrary::names() const {
  std::vector<std::string> out;
  out.reserve(clips_.size());
  for (const auto& [name, clip] : clips_) out.push_back(name);
  return out;
}

// Anything but an object yields a single message and adds nothing.
std::vector<std::string> AudioClipLibrary::addRecipes(const nlohmann::json& recipes) {
  if (!recipes.is_object()) return {"clip recipes must be an object of name: recipe"};
  std::vector<std::string> errors;
  for (auto it = recipes.begin(); it != recipes.end(); ++it) {
    std::string error;
    auto recipe = parseClipRecipe(it.value(), error);
    if (recipe) add(makeClip(it.key(), *recipe));
    else errors.push_back("clip \"" + it.key() + "\": " + error);
  }
  return errors;
}

}  // namespace rf
