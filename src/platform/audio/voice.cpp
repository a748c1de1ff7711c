// Voice playback: time keeping, linear resampling into a stereo buffer, and 3D gains.
#include "platform/audio/voice.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// Where a voice is after `clipSeconds` more of its clip; false when it has run off the end.
bool place(Voice& v, double clipSeconds) {
  // Moves a voice through its clip, adds its samples to a stereo buffer, and works out left and
  // right gains from positions. advanceVoice() and renderVoice() both finish in place(), so a
  // voice ends or wraps at the same point whether or not it is heard. Positions are in clip
  // seconds, which lets clips of any sample rate share the same timing.
  const double len = v.clip ? v.clip->length() : 0.0;
  double p = v.position + clipSeconds;
  if (p < len) {
    v.position = p;
    return true;
  }
  // A looping voice with no length ends too, since fmod by zero would make the position NaN.
  if (!v.loop || len <= 0) {
    v.position = len;
    v.playing = false;
    return false;
  }
  // In a 2 s clip, 1.5 s plus a step of 3 s gives 4.5, which wraps to 0.5.
  v.position = std::fmod(p, len);
  return true;
}

}  // namespace

void advanceVoice(Voice& v, double seconds, float pitch) {
  if (!v.playing) return;
  // A negative pitch holds the voice in place instead of running it backwards.
  place(v, seconds * std::max(0.0f, pitch));
}

void renderVoice(Voice& v, float* out, std::size_t frames, int outputRate, float pitch, float gainLeft,
                 float gainRight) {
  if (!v.playing || outputRate <= 0) return;
  pitch = std::max(0.0f, pitch);
  const AudioClip* clip = v.clip.get();
  const double len = clip ? clip->length() : 0.0;
  if (clip && !clip->samples.empty() && (gainLeft != 0 || gainRight != 0)) {
    const double step = double(pitch) / outputRate;  // clip seconds per output frame
    const double rate = clip->sampleRate;
    const std::size_t n = clip->samples.size();
    for (std::size_t i = 0; i < frames; ++i) {
      double p = v.position + step * double(i);  // from the index, so no drift builds up
      if (p >= len) {
        if (!v.loop) break;
        p = std::fmod(p, len);
      }
      double x = p * rate;
      auto i0 = static_cast<std::size_t>(x);
      // Rounding can push the index to the sample count, so it is held at the last sample.
      if (i0 >= n) i0 = n - 1;
      // The last sample blends into the first when looping, which avoids a jump at the seam.
      std::size_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
      float frac = float(x - double(i0));
      float s = (clip->samples[i0] + (clip->samples[i1] - clip->samples[i0]) * frac) * v.volumeScale;
      out[2 * i] += s * gainLeft;
      out[2 * i + 1] += s * gainRight;
    }
  }
  place(v, double(frames) / outputRate * pitch);
}

StereoGains spatialGains(const Vec3& listenerPosition, const Quat& listenerRotation,
                         const Vec3& sourcePosition, float spatialBlend, float minDistance,
                         float maxDistance) {
  const float blend = math::clamp01(spatialBlend);
  if (blend <= 0) return {};
  const Vec3 offset = sourcePosition - listenerPosition;
  const float d = math::magnitude(offset);
  const float minD = std::max(minDistance, 1e-4f);
  const float maxD = std::max(maxDistance, minD);
  // With distances 1 and 500, a source at 4 gets 0.25 and one at 1000 gets 0.002.
  const float attenuation = d <= minD ? 1.0f : minD / std::min(d, maxD);
  float pan = 0;
  if (d > 1e-5f) {
    Vec3 local = math::inverse(listenerRotation) * offset;
    pan = math::clamp(local.x / d, -1, 1);
  }
  const float level = math::lerpUnclamped(1, attenuation, blend);
  pan *= blend;
  // The far side is turned down and the near side kept: a pan of 0.5 halves the left.
  return {level * (pan > 0 ? 1 - pan : 1.0f), level * (pan < 0 ? 1 + pan : 1.0f)};
}

}  // namespace rf
